#include "platform/SystemCertificates.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>
#include <wincrypt.h>
// wincrypt.h gives some of its constants the names of OpenSSL types; OpenSSL's are meant here.
#undef X509_NAME
#undef X509_EXTENSIONS
#undef PKCS7_ISSUER_AND_SERIAL
#undef PKCS7_SIGNER_INFO
#undef OCSP_REQUEST
#undef OCSP_RESPONSE

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

namespace vantorel::platform {
namespace {

std::string openSslReason() {
    const unsigned long error = ERR_get_error();
    ERR_clear_error();
    if (error == 0) return "no reason given";
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return text;
}

// Adds one DER certificate. A certificate OpenSSL cannot read is skipped, as one the system cannot
// use; one that is there already (from SSL_CERT_FILE, say) is no failure. Returns the reason the
// store refused it, or empty.
std::string addCertificate(X509_STORE* store, const CERT_CONTEXT& certificate) {
    const unsigned char* bytes = certificate.pbCertEncoded;
    X509* parsed = d2i_X509(nullptr, &bytes, static_cast<long>(certificate.cbCertEncoded));
    if (parsed == nullptr) {
        ERR_clear_error();
        return {};
    }
    const int added = X509_STORE_add_cert(store, parsed);
    X509_free(parsed);
    if (added == 1) return {};
    const unsigned long error = ERR_peek_last_error();
    if (ERR_GET_LIB(error) == ERR_LIB_X509 && ERR_GET_REASON(error) == X509_R_CERT_ALREADY_IN_HASH_TABLE) {
        ERR_clear_error();
        return {};
    }
    return openSslReason();
}

}  // namespace

Status addSystemRootCertificates(X509_STORE* store) {
    if (store == nullptr)
        return Status::failure(Status::SystemFailed, "no TLS certificate store to add the system's roots to");
    HCERTSTORE system = ::CertOpenSystemStoreW(0, L"ROOT");
    if (system == nullptr)
        return Status::failure(Status::SystemFailed, "can't open the system's root certificates: " +
                                                         windows::systemMessage(::GetLastError()));
    std::string refused;
    PCCERT_CONTEXT certificate = nullptr;
    while (refused.empty() && (certificate = ::CertEnumCertificatesInStore(system, certificate)) != nullptr) {
        if ((certificate->dwCertEncodingType & X509_ASN_ENCODING) != 0)
            refused = addCertificate(store, *certificate);
    }
    // The enumeration frees each context when it moves on; one it stopped at is freed here.
    if (certificate != nullptr) ::CertFreeCertificateContext(certificate);
    ::CertCloseStore(system, 0);
    if (!refused.empty())
        return Status::failure(Status::SystemFailed,
                               "the TLS store refuses a system root certificate: " + refused);
    return Status::success();
}

}  // namespace vantorel::platform
