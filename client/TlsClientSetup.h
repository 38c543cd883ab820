#ifndef VANTOREL_CLIENT_TLSCLIENTSETUP_H
#define VANTOREL_CLIENT_TLSCLIENTSETUP_H

#include <string>

namespace vantorel {

// Makes the process-wide default client TLS context: the server chain is verified against the
// system trust store (OpenSSL's default verify paths, which honour SSL_CERT_FILE and SSL_CERT_DIR;
// on Windows also the system's root certificate store), the host name must match (strict mode, also
// for loopback names), TLS 1.2 or later, strong ciphers only, no client certificate. A certificate that fails
// verification ends the handshake with an error; nothing prompts and nothing turns verification off. Throws
// Poco::Exception (SSLContextException and kin) when any step of the set-up fails.
void setUpClientTls();

// Releases the process-wide client TLS context made by setUpClientTls.
void shutDownClientTls();

// Why the last certificate this thread refused was refused, in OpenSSL's words with what they
// concern ("certificate has expired: it expired on 2026-12-31 23:00:00 UTC (certificate of localhost,
// issued by ...)"), and forgets it; empty when none was refused since the last call. A handshake
// calls it once before it begins, and again when it fails, to say why.
std::string takeCertificateProblem();

// Notes a refusal found after the handshake (the certificate names another host), for
// takeCertificateProblem.
void noteCertificateProblem(const std::string& problem);

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_TLSCLIENTSETUP_H
