/*
 * Turns the raw bytes of entry names into UTF-8 text, for storing or for printing. Names are read
 * either as UTF-8, one checked character at a time through decodeUtf8, or as code page 437, where
 * each byte is one character. entryNameText replaces what it cannot decode and leaves control
 * characters in; printableEntryName escapes both, so that a name stays on one line and cannot
 * steer a terminal.
 */
#include "check/EntryName.h"

#include <cstdint>
#include <cstdio>

namespace vrk {
namespace {

// Code page 437's characters for the bytes 0x80 to 0xFF.
const char16_t kCodePage437High[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7,
    0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5,
    0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9,
    0x00ff, 0x00d6, 0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192,
    0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba,
    0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510,
    0x2514, 0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f,
    0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256c, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b,
    0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580,
    0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4,
    0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229,
    0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248,
    0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

// Does not check the code: callers pass decoded characters, table entries or U+FFFD. For example,
// 0xE9 is written as C3 A9.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Decodes one UTF-8 character at `text[at]`: its code and length, or length 0 when the bytes there
// are not UTF-8 (overlong forms and surrogates included).
std::size_t decodeUtf8(const std::string& text, std::size_t at, std::uint32_t& code) {
    const unsigned char first = static_cast<unsigned char>(text[at]);
    // The first byte's leading bits give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
    // byte (0x80 to 0xBF) cannot begin a character and gives 0.
    std::size_t length = first < 0x80 ? 1 : (first >> 5) == 6 ? 2 : (first >> 4) == 14 ? 3 : (first >> 3) == 30 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    // The mask drops the length bits. For C3 A9, 0xC3 & 0x1F is 3, and the loop makes (3 << 6) |
    // 0x29, which is 0xE9.
    code = length == 1 ? first : first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // The smallest code that needs each length, indexed by length. C0 80 decodes to 0, below 0x80,
    // and is refused as overlong.
    const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

void appendEscape(std::string& out, std::uint32_t value, bool wide) {
    char text[12];
    std::snprintf(text, sizeof text, wide ? "\\u%04x" : "\\x%02x", static_cast<unsigned>(value));
    out += text;
}

// 0x80 to 0x9F are the C1 controls, which some terminals obey just as they do those below 0x20.
bool isControl(std::uint32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

bool isUtf8Name(const std::string& raw) {
    std::uint32_t code = 0;
    for (std::size_t at = 0; at < raw.size();) {
        const std::size_t length = decodeUtf8(raw, at, code);
        // An empty name never gets here and counts as UTF-8.
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string entryNameText(const std::string& raw, bool utf8) {
    std::string text;
    for (std::size_t at = 0; at < raw.size();) {
        const unsigned char byte = static_cast<unsigned char>(raw[at]);
        if (!utf8) {
            appendUtf8(text, byte < 0x80 ? byte : kCodePage437High[byte - 0x80]);
            ++at;
            continue;
        }
        std::uint32_t code = 0;
        const std::size_t length = decodeUtf8(raw, at, code);
        appendUtf8(text, length == 0 ? 0xFFFD : code);
        // Only one byte is passed after a failure, so a valid character right behind a bad byte is
        // still found.
        at += length == 0 ? 1 : length;
    }
    return text;
}

std::string printableEntryName(const std::string& raw, bool utf8) {
    std::string text;
    bool differs = false;
    for (std::size_t at = 0; at < raw.size();) {
        const unsigned char byte = static_cast<unsigned char>(raw[at]);
        std::uint32_t code = 0;
        std::size_t length = 1;
        if (utf8) {
            length = decodeUtf8(raw, at, code);
            if (length == 0) {
                // The byte itself is shown, as there is no character to show.
                appendEscape(text, byte, false);
                ++at;
                continue;
            }
        } else {
            code = byte < 0x80 ? byte : kCodePage437High[byte - 0x80];
            // Only bytes from 0x80 up depend on the code page, so a plain ASCII name gets no byte
            // list.
            differs = differs || byte >= 0x80;
        }
        // The backslash is escaped as well, as \x5c, so that a name containing the text of an
        // escape is not taken for one.
        if (isControl(code) || code == '\\') {
            appendEscape(text, code, code > 0xFF);
        } else if (code == 0x2028 || code == 0x2029) {
            // The Unicode line and paragraph separators are not control characters by isControl,
            // but could still break the line.
            appendEscape(text, code, true);
        } else {
            appendUtf8(text, code);
        }
        at += length;
    }
    // The name may have been written in another code page, so its bytes follow: 61 82 adds "
    // [bytes 61 82]".
    if (differs) {
        text += " [bytes";
        for (const char byte : raw) {
            char hex[4];
            // Without the unsigned char cast, a byte from 0x80 up would be sign-extended where
            // char is signed and would not fit hex.
            std::snprintf(hex, sizeof hex, " %02x", static_cast<unsigned>(static_cast<unsigned char>(byte)));
            text += hex;
        }
        text += "]";
    }
    return text;
}

}  // namespace vrk
