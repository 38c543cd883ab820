#ifndef VANTOREL_CLIENT_TLSSESSIONS_H
#define VANTOREL_CLIENT_TLSSESSIONS_H

#include <Poco/Net/Context.h>
#include <Poco/Net/Session.h>

#include <openssl/ssl.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

namespace vantorel {

// The TLS sessions one client TLS context's servers handed out (TLS 1.3 tickets, TLS 1.2
// sessions), by server (host and port). A later connection to the same server resumes one: that
// spares the parsing and checking of the server's certificate chain and its signature, most of a
// handshake's processor time (a run opens a connection for every call and every progress report).
// The session stands for the chain checked when it was made; the host name is still checked
// against its certificate. Each session is resumed once (as TLS 1.3 asks of tickets); a few are kept
// per server. The store belongs to the OpenSSL context and goes with it, so a connection that
// outlives its client may still hand one in. Thread-safe.
class TlsSessions {
  public:
    // Makes a store for `context` (a client context without one) and has its servers' sessions
    // kept in it.
    static void attachTo(const Poco::Net::Context::Ptr& context);
    // The store of `context`; nullptr when it has none.
    static TlsSessions* of(const Poco::Net::Context::Ptr& context);

    // A session of `server` not resumed before, to resume now; null when there is none.
    Poco::Net::Session::Ptr take(const std::string& server);
    // The handshake that begins next on this thread is one with `server` (until the scope ends):
    // the sessions its server hands out are kept for it.
    class HandshakeScope {
      public:
        explicit HandshakeScope(const std::string& server);
        ~HandshakeScope();
        HandshakeScope(const HandshakeScope&) = delete;
        HandshakeScope& operator=(const HandshakeScope&) = delete;
    };
    // For the context's callbacks: labels a connection whose handshake begins, keeps a new session.
    static void noteHandshakeStart(SSL* connection);
    static int keepNewSession(SSL* connection, SSL_SESSION* session);

  private:
    void add(const std::string& server, SSL_SESSION* session);

    std::mutex mutex;
    std::map<std::string, std::deque<Poco::Net::Session::Ptr>> kept;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_TLSSESSIONS_H
