/*
 * Reads the authorization header in its two forms, a Basic key and secret or a token after a
 * scheme word, and records what it found as checks. Secret and token are recorded only as SHA-256
 * hashes, while the key appears in plain. A missing header is a valid result for the Basic form,
 * but not for the token form.
 */
#include "Credentials.h"

#include "WireForm.h"

namespace kestrova_sim {
namespace {

// Has '-' and '_' where standard Base64 has '+' and '/', so a credential in the standard alphabet
// is refused as soon as it uses one of those.
int urlSafeBase64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

std::string decodeUrlSafeBase64(const std::string& text) {
    require(!text.empty() && text.size() % 4 == 0,
            "Basic credential is not padded Base64 (length " + std::to_string(text.size()) + ")");
    // For text made only of '=' the search returns npos, and the unsigned arithmetic wraps to the
    // full length. That is at least 4, so the next check refuses it.
    const std::size_t padding = text.size() - text.find_last_not_of('=') - 1;
    require(padding <= 2, "Basic credential has too much padding");
    std::string bytes;
    unsigned int bits = 0;
    int bitCount = 0;
    for (std::size_t i = 0; i + padding < text.size(); ++i) {
        const int value = urlSafeBase64Value(text[i]);
        require(value >= 0, "Basic credential has a character outside the URL-safe Base64 alphabet");
        // Each character adds six bits, and a byte is taken once eight are there. For "YTpi", Y
        // (24) and T (19) make 12 bits: the upper eight are 'a' and four wait for the next
        // character. Older bits shift out at the top, and the mask ignores the rest.
        bits = (bits << 6) | static_cast<unsigned int>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>((bits >> bitCount) & 0xff);
        }
    }
    return bytes;
}

}  // namespace

std::optional<BasicCredential> readBasicCredential(Exchange& exchange) {
    const std::string value = exchange.header("authorization");
    exchange.checks()->set("hasAuthorization", !value.empty());
    if (value.empty()) return std::nullopt;
    const std::string prefix = "Basic ";
    require(value.compare(0, prefix.size(), prefix) == 0, "authorization does not start with \"Basic \"");
    const std::string decoded = decodeUrlSafeBase64(value.substr(prefix.size()));
    // The first colon separates the two, so the secret may contain more of them: "k:a:b" gives key
    // "k" and secret "a:b".
    const std::size_t colon = decoded.find(':');
    require(colon != std::string::npos, "Basic credential has no ':' between key and secret");
    BasicCredential credential{decoded.substr(0, colon), decoded.substr(colon + 1)};
    exchange.checks()->set("basicUrlSafeBase64", true);
    exchange.checks()->set("appKey", credential.key);
    exchange.checks()->set("appSecretSha256", sha256Hex(credential.secret));
    return credential;
}

std::string readBearerToken(Exchange& exchange, const std::string& scheme) {
    const std::string value = exchange.header("authorization");
    std::string token;
    if (value == scheme) {
        token.clear();  // "Bearer " with nothing after it; the HTTP layer trims the blank
    } else {
        require(value.compare(0, scheme.size() + 1, scheme + " ") == 0,
                "authorization does not start with \"" + scheme + " \"");
        token = value.substr(scheme.size() + 1);
    }
    // An empty token is accepted here and only recorded; judging it is left to the caller.
    exchange.checks()->set("tokenEmpty", token.empty());
    exchange.checks()->set("tokenSha256", sha256Hex(token));
    return token;
}

}  // namespace kestrova_sim
