/*
 * Checks and converts the text forms found in requests: percent-encoding, query strings, compact
 * JSON, decimal numbers and SHA-256 digests. Malformed escapes go through require, which throws
 * WireFormError; the yes-or-no checks return false instead. The functions share no state, and the
 * canonical-form check is built from the encoder and decoder themselves.
 */
#include "WireForm.h"

#include "Sha256.h"

#include <cctype>

namespace kestrova_sim {
namespace {

// Takes an unsigned char because std::isalnum is undefined for negative values, which bytes from
// 0x80 up could be as plain char.
bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

void require(bool condition, const std::string& reason) {
    if (!condition) throw WireFormError(reason);
}

std::string percentEncode(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : bytes) {
        if (isUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += digits[c >> 4];
            encoded += digits[c & 15];
        }
    }
    return encoded;
}

std::string percentDecode(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        // Both digits must lie inside the text, so "%4" fails. The size test comes first and keeps
        // the indexing in range. A "+" is not an escape and stays a plus sign.
        require(i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0,
                "malformed percent-escape in \"" + text + "\"");
        decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return decoded;
}

bool isCanonicalPercentEncoding(const std::string& text) {
    try {
        // "%2f" decodes to "/" and encodes back as "%2F", so it is not canonical; neither is
        // "%41", which comes back as "A".
        return percentEncode(percentDecode(text)) == text;
    } catch (const WireFormError&) {
        return false;
    }
}

// Empty items are kept: "a=1&&b" gives ("a", "1"), ("", "") and ("b", ""). Only the first "="
// divides an item, so "a=b=c" has the value "b=c". A name without "=" looks the same as one with
// an empty value.
std::vector<std::pair<std::string, std::string>> splitQuery(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (query.empty()) return pairs;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = query.find('&', start);
        const std::string item =
            query.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos) {
            pairs.emplace_back(item, std::string());
        } else {
            pairs.emplace_back(item.substr(0, equals), item.substr(equals + 1));
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pairs;
}

bool isCompactJson(const std::string& text) {
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. The JSON's validity is not checked.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            return false;
        }
    }
    return true;
}

std::string sha256Hex(const std::string& bytes) {
    Sha256 digest;
    digest.update(bytes.data(), bytes.size());
    return digest.hexDigest();
}

bool isPlainDecimal(const std::string& text) {
    // Eighteen digits at most keep the number below 2^63, so converting it to a signed 64-bit
    // integer cannot overflow.
    if (text.empty() || text.size() > 18) return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    return text == "0" || text[0] != '0';
}

std::string toLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace kestrova_sim
