/*
 * Feeds bytes into one OpenSSL digest context as they arrive and finally spells the result as
 * lowercase hex.
 */
#include "Sha256.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace kestrova_sim {

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) != 1) {
        // A throwing constructor never reaches the destructor, so the context is freed here;
        // EVP_MD_CTX_free accepts null.
        EVP_MD_CTX_free(context_);
        throw std::runtime_error("SHA-256 initialisation failed");
    }
}

Sha256::~Sha256() { EVP_MD_CTX_free(context_); }

void Sha256::update(const char* data, std::size_t size) {
    if (size != 0 && EVP_DigestUpdate(context_, data, size) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

std::string Sha256::hexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context_, digest, &length) != 1) throw std::runtime_error("SHA-256 final failed");
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0x3f gives "3f", so 32 digest bytes become 64 characters.
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

}  // namespace kestrova_sim
