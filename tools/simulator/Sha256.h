#ifndef VANTOREL_TOOLS_SIMULATOR_SHA256_H
#define VANTOREL_TOOLS_SIMULATOR_SHA256_H

#include <cstddef>
#include <string>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace kestrova_sim {

/// Incremental SHA-256 through OpenSSL's EVP interface, so bytes can be hashed as they
/// arrive. Throws std::runtime_error if OpenSSL fails.
class Sha256 {
  public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(const char* data, std::size_t size);
    /// Finishes the digest; call once.
    std::string hexDigest();

  private:
    EVP_MD_CTX* context_;
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_SHA256_H
