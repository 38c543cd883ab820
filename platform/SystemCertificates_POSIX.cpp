#include "platform/SystemCertificates.h"

namespace vantorel::platform {

// OpenSSL's default verify paths are the system's trust store here (/etc/ssl/certs on Debian).
Status addSystemRootCertificates(X509_STORE*) { return Status::success(); }

}  // namespace vantorel::platform
