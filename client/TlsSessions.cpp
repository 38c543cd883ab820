#include "client/TlsSessions.h"

namespace vantorel {
namespace {

// Sessions kept per server: enough for the connections a run opens at once.
constexpr std::size_t kKeptPerServer = 8;

// Poco's session takes over an OpenSSL session's reference; its constructor is for its own kin.
class KeptSession : public Poco::Net::Session {
  public:
    explicit KeptSession(SSL_SESSION* session) : Session(session) {}
};

void freeServerName(void*, void* name, CRYPTO_EX_DATA*, int, long, void*) { delete static_cast<std::string*>(name); }
void freeStore(void*, void* store, CRYPTO_EX_DATA*, int, long, void*) { delete static_cast<TlsSessions*>(store); }

// The server a connection talks to, on its OpenSSL object; the store, on the OpenSSL context.
int serverNameIndex() {
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, freeServerName);
    return index;
}
int storeIndex() {
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, freeStore);
    return index;
}

thread_local const std::string* serverOfNextHandshake = nullptr;

}  // namespace

void TlsSessions::attachTo(const Poco::Net::Context::Ptr& context) {
    SSL_CTX* openssl = context->sslContext();
    if (SSL_CTX_get_ex_data(openssl, storeIndex()) != nullptr) return;
    SSL_CTX_set_ex_data(openssl, storeIndex(), new TlsSessions);
    // The sessions are kept here, not in OpenSSL's own cache (a client's is never looked into).
    SSL_CTX_set_session_cache_mode(openssl, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(openssl, keepNewSession);
}

TlsSessions* TlsSessions::of(const Poco::Net::Context::Ptr& context) {
    if (!context) return nullptr;
    return static_cast<TlsSessions*>(SSL_CTX_get_ex_data(context->sslContext(), storeIndex()));
}

Poco::Net::Session::Ptr TlsSessions::take(const std::string& server) {
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = kept.find(server);
    if (found == kept.end()) return {};
    std::deque<Poco::Net::Session::Ptr>& sessions = found->second;
    while (!sessions.empty()) {
        Poco::Net::Session::Ptr session = sessions.front();
        sessions.pop_front();
        if (SSL_SESSION_is_resumable(session->sslSession()) == 1) return session;
    }
    return {};
}

void TlsSessions::add(const std::string& server, SSL_SESSION* session) {
    Poco::Net::Session::Ptr held(new KeptSession(session));
    std::lock_guard<std::mutex> lock(mutex);
    std::deque<Poco::Net::Session::Ptr>& sessions = kept[server];
    sessions.push_back(std::move(held));
    if (sessions.size() > kKeptPerServer) sessions.pop_front();
}

TlsSessions::HandshakeScope::HandshakeScope(const std::string& server) { serverOfNextHandshake = &server; }

TlsSessions::HandshakeScope::~HandshakeScope() { serverOfNextHandshake = nullptr; }

void TlsSessions::noteHandshakeStart(SSL* connection) {
    if (serverOfNextHandshake == nullptr || SSL_get_ex_data(connection, serverNameIndex()) != nullptr) return;
    SSL_set_ex_data(connection, serverNameIndex(), new std::string(*serverOfNextHandshake));
}

int TlsSessions::keepNewSession(SSL* connection, SSL_SESSION* session) {
    const auto* server = static_cast<const std::string*>(SSL_get_ex_data(connection, serverNameIndex()));
    TlsSessions* store = static_cast<TlsSessions*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(connection), storeIndex()));
    if (server == nullptr || store == nullptr || SSL_SESSION_is_resumable(session) != 1) return 0;
    store->add(*server, session);
    return 1;  // the reference is the store's now
}

}  // namespace vantorel
