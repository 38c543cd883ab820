#include "JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vrktool {
namespace {

void appendUtf8(std::string& out, std::uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

void appendEscape(std::string& out, std::uint32_t unit) {
    char escape[8];
    std::snprintf(escape, sizeof(escape), "\\u%04X", static_cast<unsigned>(unit));
    out += escape;
}

// Appends one character of a JSON string body, escaping what JSON requires.
void appendCharacter(std::string& out, std::uint32_t codePoint) {
    switch (codePoint) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (codePoint < 0x20) {
        appendEscape(out, codePoint);
    } else {
        appendUtf8(out, codePoint);
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::string JsonWriter::floatText(float number) {
    if (std::isnan(number)) return "\"NaN\"";
    if (std::isinf(number)) return number > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    char text[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(number));
        if (std::strtof(text, nullptr) == number) break;
    }
    return text;
}

std::string JsonWriter::quoted(const std::u16string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            const std::uint32_t codePoint = 0x10000 + ((unit - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
            appendUtf8(out, codePoint);
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendEscape(out, unit);
        } else {
            appendCharacter(out, unit);
        }
    }
    out += '"';
    return out;
}

void JsonWriter::beforeItem() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (!level.empty) output_ << ',';
    if (level.compact) {
        if (!level.empty) output_ << ' ';
    } else {
        output_ << '\n' << std::string(2 * levels_.size(), ' ');
    }
    level.empty = false;
}

void JsonWriter::open(char bracket, bool compact) {
    beforeItem();
    output_ << bracket;
    // Everything inside a compact container stays on its line.
    const bool insideCompact = !levels_.empty() && levels_.back().compact;
    levels_.push_back({compact || insideCompact, true});
}

void JsonWriter::close(char bracket) {
    const Level level = levels_.back();
    levels_.pop_back();
    if (!level.compact && !level.empty) output_ << '\n' << std::string(2 * levels_.size(), ' ');
    output_ << bracket;
}

void JsonWriter::key(const std::string& name) {
    beforeItem();
    std::u16string wide(name.begin(), name.end());
    output_ << quoted(wide) << ": ";
    afterKey_ = true;
}

void JsonWriter::key(const std::u16string& name) {
    beforeItem();
    output_ << quoted(name) << ": ";
    afterKey_ = true;
}

void JsonWriter::value(float number) {
    beforeItem();
    output_ << floatText(number);
}

void JsonWriter::value(bool flag) {
    beforeItem();
    output_ << (flag ? "true" : "false");
}

void JsonWriter::value(std::int64_t number) {
    beforeItem();
    output_ << number;
}

void JsonWriter::value(const std::u16string& text) {
    beforeItem();
    output_ << quoted(text);
}

void JsonWriter::bytesValue(const std::string& bytes) {
    std::u16string characters;
    for (unsigned char byte : bytes) characters += static_cast<char16_t>(byte);
    value(characters);
}

}  // namespace vrktool
