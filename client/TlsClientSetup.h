#ifndef VANTOREL_CLIENT_TLSCLIENTSETUP_H
#define VANTOREL_CLIENT_TLSCLIENTSETUP_H

#include <Poco/Net/Context.h>

#include <openssl/ssl.h>

#include <string>

namespace vantorel {

// A client TLS context of its own, for one client's connections: the server chain is verified
// against the system trust store (OpenSSL's default verify paths, which honour SSL_CERT_FILE and
// SSL_CERT_DIR; on Windows also the system's root certificate store), the host name must match
// (strict mode, also for loopback names), TLS 1.2 or later, strong ciphers only, no client
// certificate. A certificate that fails verification ends the handshake with an error; nothing
// prompts and nothing turns verification off. A later connection to a server resumes a session
// that server handed out to an earlier one (see TlsSessions). Any number may exist at once, on any
// threads; the TLS library stays initialised while one does. Connections made with it hold it until
// they close.
class ClientTlsContext {
  public:
    // Throws Poco::Exception (SSLContextException and kin) when any step of the set-up fails.
    ClientTlsContext();
    ~ClientTlsContext();
    ClientTlsContext(const ClientTlsContext&) = delete;
    ClientTlsContext& operator=(const ClientTlsContext&) = delete;

    const Poco::Net::Context::Ptr& context() const { return tlsContext; }

  private:
    // Initialises the TLS library before the context is made and releases it after the context.
    struct LibraryUse {
        LibraryUse();
        ~LibraryUse();
    };

    LibraryUse library;
    Poco::Net::Context::Ptr tlsContext;
};

// Why the last certificate this thread refused was refused, in OpenSSL's words with what they
// concern ("certificate has expired: it expired on 2026-12-31 23:00:00 UTC (certificate of localhost,
// issued by ...)"), and forgets it; empty when none was refused since the last call. A handshake
// calls it once before it begins, and again when it fails, to say why.
std::string takeCertificateProblem();

// Notes a refusal found after the handshake (the certificate names another host), for
// takeCertificateProblem.
void noteCertificateProblem(const std::string& problem);
// The OpenSSL connection object of the TLS handshake that the calling thread began last under a
// ClientTlsContext (none: nullptr). The TLS socket library keeps it to itself; the client needs it to look at
// arriving records without taking them (see ConnectedTlsSession.h). It belongs to its socket.
SSL* lastHandshakeOnThisThread();

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_TLSCLIENTSETUP_H
