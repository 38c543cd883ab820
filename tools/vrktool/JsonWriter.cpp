/*
 * Turns a sequence of key, value, begin and end calls into JSON text, gathered in a fixed buffer
 * and passed to the stream in large pieces. Keys, values and opening brackets first go through
 * beforeItem, which uses the stack of open containers and the afterKey_ flag to decide on comma,
 * line break and indentation. Numbers are formatted directly in the buffer: room supplies the
 * space, and the caller then moves used_ to the end of what it wrote. Calls must be properly
 * nested, because nothing here checks it.
 */
#include "JsonWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "vrk/util/StringConvert.h"

namespace vrktool {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
// Room for any number's text: a float needs at most 15 characters ("-1.17549435e-38"), a 64-bit
// integer 20.
constexpr std::size_t kNumberRoom = 32;

// The quotes are part of the text, since JSON has no number for these values. Call it only for a
// NaN or an infinity: a finite number would also get one of the infinity forms.
const char* nonFiniteText(float number) {
    if (std::isnan(number)) return "\"NaN\"";
    return number > 0 ? "\"Infinity\"" : "\"-Infinity\"";
}

// The shortest text that reads back as the same float; `text` holds at least kNumberRoom characters.
std::size_t finiteFloatText(float number, char* text) {
    return static_cast<std::size_t>(std::to_chars(text, text + kNumberRoom, number).ptr - text);
}

// The float form of the document at `text` (room for kNumberRoom characters); returns its end.
char* putFloat(float number, char* text) {
    if (std::isfinite(number)) return text + finiteFloatText(number, text);
    const char* form = nonFiniteText(number);
    const std::size_t length = std::strlen(form);
    std::memcpy(text, form, length);
    return text + length;
}

void appendEscape(std::string& out, std::uint32_t unit) {
    static const char digits[] = "0123456789ABCDEF";
    const char escape[] = {'\\',
                           'u',
                           digits[(unit >> 12) & 0xF],
                           digits[(unit >> 8) & 0xF],
                           digits[(unit >> 4) & 0xF],
                           digits[unit & 0xF]};
    out.append(escape, sizeof(escape));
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
    } else if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else {
        vrk::StringConvert::appendUtf8(out, codePoint);
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Joins valid surrogate pairs and escapes lone halves; the remaining units go through
// appendCharacter as code points.
void appendQuotedTo(std::string& out, const std::u16string& text) {
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            const std::uint32_t codePoint = 0x10000 + ((unit - 0xD800u) << 10) + (text[i + 1] - 0xDC00u);
            vrk::StringConvert::appendUtf8(out, codePoint);
            // The low half is already used; without this step it would be written again as an
            // unpaired surrogate.
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendEscape(out, unit);
        } else {
            appendCharacter(out, unit);
        }
    }
    out += '"';
}

// True when every byte stands for itself inside a JSON string (printable ASCII, no quote or
// backslash), as the member names of the records do.
bool isPlainAscii(std::string_view text) {
    for (const char character : text) {
        if (character < 0x20 || character > 0x7E || character == '"' || character == '\\') return false;
    }
    return true;
}

}  // namespace

JsonWriter::JsonWriter(std::ostream& output) : output_(output), buffer_(new char[kBufferBytes]) {}

JsonWriter::~JsonWriter() {
    try {
        flush();
    } catch (...) {
        // A stream set to throw: its state already tells the failure; a destructor must not throw.
    }
}

std::string JsonWriter::floatText(float number) {
    if (!std::isfinite(number)) return nonFiniteText(number);
    char text[kNumberRoom];
    return std::string(text, finiteFloatText(number, text));
}

std::string JsonWriter::quoted(const std::u16string& text) {
    std::string out;
    appendQuotedTo(out, text);
    return out;
}

// Empties this writer's buffer into the stream but does not flush the stream itself.
void JsonWriter::flush() {
    if (used_ == 0) return;
    output_.write(buffer_.get(), static_cast<std::streamsize>(used_));
    used_ = 0;
}

void JsonWriter::finish() {
    append('\n');
    flush();
}

void JsonWriter::append(const char* data, std::size_t size) {
    // Older text has to leave first, or a large piece written directly would overtake it. A piece
    // of the full buffer size or more bypasses the buffer; a smaller one fits once the buffer is
    // empty.
    if (kBufferBytes - used_ < size) {
        flush();
        if (size >= kBufferBytes) {
            output_.write(data, static_cast<std::streamsize>(size));
            return;
        }
    }
    std::memcpy(buffer_.get() + used_, data, size);
    used_ += size;
}

void JsonWriter::append(char character) {
    if (used_ == kBufferBytes) flush();
    buffer_[used_++] = character;
}

// Reserves nothing: used_ stays as it is until the caller sets it, and the pointer is good only
// until the next append or flush. Null comes back only for more than 64 KiB; the callers here ask
// for at most half of that, so they use the result unchecked.
char* JsonWriter::room(std::size_t size) {
    if (kBufferBytes - used_ < size) {
        flush();
        if (size > kBufferBytes) return nullptr;
    }
    return buffer_.get() + used_;
}

void JsonWriter::appendFloat(float number) {
    char* text = room(kNumberRoom);
    used_ = static_cast<std::size_t>(putFloat(number, text) - buffer_.get());
}

void JsonWriter::appendQuoted(const std::u16string& text) {
    scratch_.clear();
    appendQuotedTo(scratch_, text);
    append(scratch_.data(), scratch_.size());
}

// Indentation stops growing at kMaxIndentedDepth, so that a deeply nested tree does not make the
// output grow with the square of its depth.
void JsonWriter::newLine(std::size_t depth) {
    depth = std::min(depth, kMaxIndentedDepth);
    // The cached string is rebuilt only when too short. Depth 3 needs 1 + 6 = 7 characters; the
    // rebuilt string has 1 + 38 = 39, enough down to depth 19.
    if (lineStart_.size() < 1 + 2 * depth) {
        lineStart_ = '\n';
        lineStart_.append(2 * depth + 32, ' ');
    }
    append(lineStart_.data(), 1 + 2 * depth);
}

void JsonWriter::beforeItem() {
    // The key has already written the separator and indentation for this member, so its value
    // follows directly.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // The outermost value has no container and needs no separator.
    if (levels_.empty()) return;
    Level& level = levels_.back();
    if (level.compact) {
        if (!level.empty) append(", ", 2);
    } else {
        if (!level.empty) append(',');
        newLine(levels_.size());
    }
    // Set for the first item, so that the next one gets a comma and close knows whether there is
    // content.
    level.empty = false;
}

void JsonWriter::open(char bracket, bool compact) {
    // Must run before the new level is pushed, because the separator belongs to the enclosing
    // container.
    beforeItem();
    append(bracket);
    // Everything inside a compact container stays on its line.
    const bool insideCompact = !levels_.empty() && levels_.back().compact;
    levels_.push_back({compact || insideCompact, true});
}

// Needs an open container; back and pop_back on an empty stack are undefined.
void JsonWriter::close(char bracket) {
    const Level level = levels_.back();
    levels_.pop_back();
    // After the pop the size is the parent's depth, which lines the bracket up with the line that
    // opened it. An empty container skips the line break and prints as {} or [].
    if (!level.compact && !level.empty) newLine(levels_.size());
    append(bracket);
}

void JsonWriter::key(std::string_view name) {
    beforeItem();
    if (isPlainAscii(name)) {
        append('"');
        append(name.data(), name.size());
        append("\": ", 3);
    } else {
        wideScratch_.assign(name.size(), u'\0');
        // Widening through unsigned char keeps byte 0xE9 as U+00E9; where char is signed, a direct
        // conversion would give 0xFFE9.
        for (std::size_t i = 0; i < name.size(); ++i) wideScratch_[i] = static_cast<unsigned char>(name[i]);
        appendQuoted(wideScratch_);
        append(": ", 2);
    }
    afterKey_ = true;
}

void JsonWriter::key(const std::u16string& name) {
    beforeItem();
    appendQuoted(name);
    append(": ", 2);
    afterKey_ = true;
}

void JsonWriter::value(float number) {
    beforeItem();
    appendFloat(number);
}

void JsonWriter::value(bool flag) {
    beforeItem();
    if (flag) {
        append("true", 4);
    } else {
        append("false", 5);
    }
}

void JsonWriter::value(std::int64_t number) {
    beforeItem();
    char* text = room(kNumberRoom);
    used_ = static_cast<std::size_t>(std::to_chars(text, text + kNumberRoom, number).ptr - buffer_.get());
}

// Computes an upper bound for the whole object first, so that it can be written through one
// pointer without a space check per member.
void JsonWriter::floatObject(std::initializer_list<FloatMember> members) {
    // Per member at most ", " + quoted name + ": " + number; the braces besides.
    std::size_t size = 2;
    bool plain = true;
    for (const FloatMember& member : members) {
        // The 6 covers two quotes, ": " and ", ". Members x, y and z give 2 + 3 * (1 + 6 + 32) =
        // 119. Any change to the text written below must be matched here, or the pointer could run
        // past the buffer.
        size += member.name.size() + 6 + kNumberRoom;
        plain = plain && isPlainAscii(member.name);
    }
    // Names that need escaping could outgrow the bound, and objects over 32 KiB are too big for
    // one reservation; both take the ordinary calls, which produce the same text.
    if (!plain || size > kBufferBytes / 2) {
        beginObject(true);
        for (const FloatMember& member : members) {
            key(member.name);
            value(member.value);
        }
        endObject();
        return;
    }
    // Has to come before room, since it appends to the same buffer and may flush it, which would
    // make the pointer stale.
    beforeItem();
    char* text = room(size);
    *text++ = '{';
    bool first = true;
    for (const FloatMember& member : members) {
        if (!first) {
            *text++ = ',';
            *text++ = ' ';
        }
        first = false;
        *text++ = '"';
        std::memcpy(text, member.name.data(), member.name.size());
        text += member.name.size();
        *text++ = '"';
        *text++ = ':';
        *text++ = ' ';
        text = putFloat(member.value, text);
    }
    *text++ = '}';
    // Only now does the object count as buffered. No level was pushed for it, so none has to be
    // popped.
    used_ = static_cast<std::size_t>(text - buffer_.get());
}

void JsonWriter::value(const std::u16string& text) {
    beforeItem();
    appendQuoted(text);
}

// Each byte becomes one character, whatever encoding it came from: the UTF-8 bytes C3 A9 come out
// as two characters, U+00C3 and U+00A9. Text known to be UTF-8 should be converted and given to
// value instead.
void JsonWriter::bytesValue(std::string_view bytes) {
    beforeItem();
    wideScratch_.assign(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) wideScratch_[i] = static_cast<unsigned char>(bytes[i]);
    appendQuoted(wideScratch_);
}

}  // namespace vrktool
