/*
 * Encodes text in one pass over its bytes, so a multi-byte character becomes one escape per byte.
 */
#include "client/PercentEncoding.h"

namespace vantorel {

namespace {

bool staysUnencoded(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_' || byte == '.' || byte == '~';
}

}  // namespace

std::string percentEncode(const std::string& text) {
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    // The byte must be unsigned: a negative char would make byte >> 4 index before hexDigits. 0xE9
    // gives 14 and 9, so "%E9".
    for (unsigned char byte : text) {
        if (staysUnencoded(byte)) {
            encoded += static_cast<char>(byte);
            continue;
        }
        encoded += '%';
        encoded += hexDigits[byte >> 4];
        encoded += hexDigits[byte & 0x0F];
    }
    return encoded;
}

}  // namespace vantorel
