#include "vrk/util/Base64.h"

#include <array>

namespace vrk {

namespace {

// A character's index here must equal what alphabetValue returns for it, or encoded text would not
// decode back.
const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both marks are negative, so one test below zero rejects either of them.
constexpr int kNotInAlphabet = -1;
constexpr int kPadding = -2;

int alphabetValue(unsigned char character) {
    if (character >= 'A' && character <= 'Z') return character - 'A';
    if (character >= 'a' && character <= 'z') return character - 'a' + 26;
    if (character >= '0' && character <= '9') return character - '0' + 52;
    if (character == '+') return 62;
    if (character == '/') return 63;
    return kNotInAlphabet;
}

bool isBlank(char character) {
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

// One group of four characters: "xx==" gives one byte, "xxx=" two, anything else three. False when the
// group is malformed.
bool decodeGroup(const char group[4], std::string& bytes) {
    int values[4];
    for (int index = 0; index < 4; ++index) {
        values[index] =
            group[index] == '=' ? kPadding : alphabetValue(static_cast<unsigned char>(group[index]));
    }
    if (values[0] < 0 || values[1] < 0 || values[2] == kNotInAlphabet || values[3] == kNotInAlphabet) {
        return false;
    }
    // "xx=y": padding ends the group, so nothing may follow it inside the group.
    if (values[2] == kPadding && values[3] != kPadding) return false;
    bytes.push_back(static_cast<char>((values[0] << 2) | (values[1] >> 4)));
    if (values[2] == kPadding) return true;
    bytes.push_back(static_cast<char>(((values[1] & 15) << 4) | (values[2] >> 2)));
    if (values[3] == kPadding) return true;
    bytes.push_back(static_cast<char>(((values[2] & 3) << 6) | values[3]));
    return true;
}

// A padded group does not end the text, and blanks may fall inside a group because filled carries
// over them.
bool decodePaddedGroups(const std::string& text, std::string& bytes) {
    char group[4];
    int filled = 0;
    for (const char character : text) {
        if (isBlank(character)) continue;
        group[filled++] = character;
        if (filled == 4) {
            if (!decodeGroup(group, bytes)) return false;
            filled = 0;
        }
    }
    return filled == 0;
}

}  // namespace

const std::string& Base64::alphabet() { return kAlphabet; }

std::string Base64::base64Encode(const unsigned char* data, std::uint32_t length) {
    std::string text;
    // Rounds up to whole groups: 4 bytes give 6 / 3 * 4 = 8 characters. Widening first keeps the
    // addition from wrapping at 32 bits where size_t is wider.
    text.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);
    for (std::uint32_t offset = 0; offset < length; offset += 3) {
        const std::uint32_t groupLength = length - offset < 3 ? length - offset : 3;
        // The zeros supply the missing low bits of a short last group.
        unsigned char group[3] = {0, 0, 0};
        for (std::uint32_t index = 0; index < groupLength; ++index) {
            group[index] = data[offset + index];
        }
        const std::array<unsigned, 4> values = {
            static_cast<unsigned>(group[0] >> 2),
            static_cast<unsigned>(((group[0] & 3) << 4) | (group[1] >> 4)),
            static_cast<unsigned>(((group[1] & 15) << 2) | (group[2] >> 6)),
            static_cast<unsigned>(group[2] & 63),
        };
        // n bytes need n + 1 characters, and '=' fills the rest: the single byte 97 gives values
        // 24 and 16, hence "YQ==".
        for (std::uint32_t index = 0; index <= groupLength; ++index) {
            text.push_back(kAlphabet[values[index]]);
        }
        text.append(3 - groupLength, '=');
    }
    return text;
}

std::string Base64::base64Decode(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned values[4] = {0, 0, 0, 0};
    std::size_t pending = 0;
    for (const char character : text) {
        const int value = alphabetValue(static_cast<unsigned char>(character));
        // '=' is not in the alphabet either, so padding ends decoding here.
        if (value == kNotInAlphabet) {
            break;
        }
        values[pending++] = static_cast<unsigned>(value);
        if (pending == 4) {
            bytes.push_back(static_cast<char>((values[0] << 2) | (values[1] >> 4)));
            bytes.push_back(static_cast<char>(((values[1] & 15) << 4) | (values[2] >> 2)));
            bytes.push_back(static_cast<char>(((values[2] & 3) << 6) | values[3]));
            pending = 0;
        }
    }
    // Two leftover characters hold 12 bits, enough for one byte; three hold 18, enough for two.
    // One holds just 6 and is dropped.
    if (pending >= 2) {
        bytes.push_back(static_cast<char>((values[0] << 2) | (values[1] >> 4)));
    }
    if (pending == 3) {
        bytes.push_back(static_cast<char>(((values[1] & 15) << 4) | (values[2] >> 2)));
    }
    return bytes;
}

bool Base64::base64Decode(const std::string& text, DecodeRule rule, std::string& bytes) {
    if (rule == DecodeRule::LongestPrefix) {
        bytes = base64Decode(text);
        return true;
    }
    // Clearing comes before reading, so text and bytes must be different strings under this rule.
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    return decodePaddedGroups(text, bytes);
}

}  // namespace vrk
