#include "platform/SystemCertificates.h"

namespace vantorel::platform {

// OpenSSL's default verify paths are the system's trust store here (/etc/ssl/certs on Debian).
void addSystemRootCertificates(X509_STORE*) {}

}  // namespace vantorel::platform
