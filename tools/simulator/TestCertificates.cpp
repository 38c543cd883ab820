#include "TestCertificates.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace kestrova_sim {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

constexpr long kSecondsPerDay = 24L * 60 * 60;

void ensure(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate creation failed: ") + what);
}

KeyPtr makeKey() {
    KeyPtr key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    ensure(key != nullptr, "EC key generation");
    return key;
}

// Builds the extension from OpenSSL's configuration syntax. The context supplies what the value
// only refers to: "hash" is computed from the key of cert, and "keyid:always" is copied from
// issuer. So the public key must be set before this is called. X509_add_ext stores a copy, hence
// the free at the end.
void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    ensure(extension != nullptr, "extension");
    X509_add_ext(cert, extension, -1);
    X509_EXTENSION_free(extension);
}

void setRandomSerial(X509* cert) {
    unsigned char bytes[16];
    ensure(RAND_bytes(bytes, sizeof bytes) == 1, "serial");
    // With the top bit clear the number fits into 16 bytes of DER; a first byte of 0x80 or more
    // would need a zero byte in front to stay positive.
    bytes[0] &= 0x7f;
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    ensure(number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert)) != nullptr, "serial");
    BN_free(number);
}

CertPtr newCertificate(const std::string& commonName, EVP_PKEY* key, long notBeforeDays, long notAfterDays) {
    CertPtr cert(X509_new(), &X509_free);
    ensure(cert != nullptr, "X509_new");
    // Versions count from 0, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    setRandomSerial(cert.get());
    // Offsets are relative to now: -1 day is -86400 seconds, so a certificate is already valid for
    // a client whose clock runs somewhat behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBeforeDays * kSecondsPerDay);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfterDays * kSecondsPerDay);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Kestrova Simulator"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    ensure(X509_set_pubkey(cert.get(), key) == 1, "public key");
    return cert;
}

struct Authority {
    // A function pointer as deleter has no usable default, so the empty pointers name theirs
    // explicitly.
    KeyPtr key{nullptr, &EVP_PKEY_free};
    CertPtr cert{nullptr, &X509_free};
};

Authority makeAuthority(const std::string& commonName) {
    Authority authority;
    authority.key = makeKey();
    authority.cert = newCertificate(commonName, authority.key.get(), -1, 2);
    X509* cert = authority.cert.get();
    ensure(X509_set_issuer_name(cert, X509_get_subject_name(cert)) == 1, "issuer");
    addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The server certificate's "keyid:always" reads this identifier from its issuer and fails
    // without it.
    addExtension(cert, cert, NID_subject_key_identifier, "hash");
    ensure(X509_sign(cert, authority.key.get(), EVP_sha256()) > 0, "CA signature");
    return authority;
}

bool looksLikeIpAddress(const std::string& host) {
    return host.find_first_not_of("0123456789.") == std::string::npos || host.find(':') != std::string::npos;
}

std::string subjectAltNames(const std::string& host) {
    if (host.empty()) return "DNS:localhost,IP:127.0.0.1";
    // Clients compare an address only with IP entries and a name only with DNS entries, so the
    // prefix has to fit the host.
    return (looksLikeIpAddress(host) ? "IP:" : "DNS:") + host;
}

CertPtr makeServerCertificate(const CertificateOptions& options, EVP_PKEY* serverKey,
                              const Authority& issuer) {
    const std::string commonName = options.host.empty() ? "localhost" : options.host;
    // An expired certificate was valid from three days ago until yesterday; one not yet valid is valid
    // from tomorrow on.
    CertPtr cert = options.expired       ? newCertificate(commonName, serverKey, -3, -1)
                   : options.notYetValid ? newCertificate(commonName, serverKey, 1, 3)
                                         : newCertificate(commonName, serverKey, -1, 2);
    ensure(X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer.cert.get())) == 1, "issuer");
    addExtension(cert.get(), issuer.cert.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), issuer.cert.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(cert.get(), issuer.cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), issuer.cert.get(), NID_subject_alt_name, subjectAltNames(options.host));
    addExtension(cert.get(), issuer.cert.get(), NID_authority_key_identifier, "keyid:always");
    ensure(X509_sign(cert.get(), issuer.key.get(), EVP_sha256()) > 0, "server signature");
    return cert;
}

// The server certificate signed by its own key.
CertPtr makeSelfSignedCertificate(const CertificateOptions& options, EVP_PKEY* serverKey) {
    Authority own;
    own.cert = newCertificate(options.host.empty() ? "localhost" : options.host, serverKey, -1, 2);
    X509* cert = own.cert.get();
    ensure(X509_set_issuer_name(cert, X509_get_subject_name(cert)) == 1, "issuer");
    addExtension(cert, cert, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, cert, NID_ext_key_usage, "serverAuth");
    addExtension(cert, cert, NID_subject_alt_name, subjectAltNames(options.host));
    ensure(X509_sign(cert, serverKey, EVP_sha256()) > 0, "self signature");
    return std::move(own.cert);
}

template <typename Write>
void writePem(const std::string& path, mode_t mode, Write write) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ensure(file != nullptr, "open output file");
    ::chmod(path.c_str(), mode);
    const bool ok = write(file);
    // fclose comes first in the test, so the file is closed even when writing failed. It also
    // flushes the buffer, so a full disk may show up only here.
    ensure(std::fclose(file) == 0 && ok, "write PEM file");
}

}  // namespace

CertificateFiles createTestCertificates(const std::string& stateDir, const CertificateOptions& options) {
    const Authority trusted = makeAuthority("Kestrova Simulator Test CA");
    KeyPtr serverKey = makeKey();
    CertPtr serverCert = options.selfSigned  ? makeSelfSignedCertificate(options, serverKey.get())
                         : options.untrusted ? makeServerCertificate(options, serverKey.get(),
                                                                     makeAuthority("Kestrova Unknown CA"))
                                             : makeServerCertificate(options, serverKey.get(), trusted);

    CertificateFiles files{stateDir + "/ca.pem", stateDir + "/server.pem", stateDir + "/server.key"};
    writePem(files.caFile, 0644, [&](FILE* f) { return PEM_write_X509(f, trusted.cert.get()) == 1; });
    writePem(files.serverCert, 0644, [&](FILE* f) { return PEM_write_X509(f, serverCert.get()) == 1; });
    writePem(files.serverKey, 0600, [&](FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    return files;
}

}  // namespace kestrova_sim
