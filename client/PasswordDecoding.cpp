#include "client/PasswordDecoding.h"

#include <Poco/Exception.h>

#include <cstring>

namespace vantorel {

namespace {

const char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool isSkipped(char character) {
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

unsigned sextet(char character) {
    const char* found = character == '\0' ? nullptr : std::strchr(base64Alphabet, character);
    if (found == nullptr) throw Poco::DataFormatException("invalid Base64 character in password");
    return static_cast<unsigned>(found - base64Alphabet);
}

// One group of four characters: "xx==" gives one byte, "xxx=" two, anything else three.
void decodeGroup(const char group[4], std::string& decoded) {
    unsigned first = sextet(group[0]);
    unsigned second = sextet(group[1]);
    decoded += static_cast<char>((first << 2) | (second >> 4));
    if (group[2] == '=') return;
    unsigned third = sextet(group[2]);
    decoded += static_cast<char>(((second & 0x0F) << 4) | (third >> 2));
    if (group[3] == '=') return;
    decoded += static_cast<char>(((third & 0x03) << 6) | sextet(group[3]));
}

}  // namespace

std::string decodePassword(const std::string& base64Text) {
    std::string decoded;
    char group[4];
    int filled = 0;
    for (char character : base64Text) {
        if (isSkipped(character)) continue;
        group[filled++] = character;
        if (filled == 4) {
            decodeGroup(group, decoded);
            filled = 0;
        }
    }
    if (filled != 0) throw Poco::DataFormatException("incomplete Base64 group in password");
    return decoded;
}

}  // namespace vantorel
