#ifndef VANTOREL_PLATFORM_SYSTEMCERTIFICATES_H
#define VANTOREL_PLATFORM_SYSTEMCERTIFICATES_H

#include <openssl/ossl_typ.h>

#include "platform/Status.h"

namespace vantorel::platform {

// Adds the root certificates the operating system trusts to `store` (an OpenSSL certificate store,
// e.g. a TLS context's), besides what OpenSSL's default verify paths (SSL_CERT_FILE, SSL_CERT_DIR)
// put there. Linux: nothing to add, the default verify paths are the system's trust store already.
// Windows: every certificate of the system's "ROOT" store; a certificate OpenSSL cannot read is
// skipped. A SystemFailed status naming the step when the system store cannot be read or the
// OpenSSL store refuses a certificate.
Status addSystemRootCertificates(X509_STORE* store);

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_SYSTEMCERTIFICATES_H
