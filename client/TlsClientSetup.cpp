#include "client/TlsClientSetup.h"

#include <Poco/Net/Context.h>
#include <Poco/DateTimeFormatter.h>
#include <Poco/Net/InvalidCertificateHandler.h>
#include <Poco/Net/SSLManager.h>
#include <Poco/Net/VerificationErrorArgs.h>

#include <Poco/Net/SSLException.h>

#include <openssl/ssl.h>

#include "client/TlsSessions.h"
#include "platform/NetworkStartup.h"
#include "platform/SystemCertificates.h"

#include <openssl/x509_vfy.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace vantorel {

namespace {

// Forward-secret AEAD suites only. AES-128-GCM comes first in both lists: it is strong and costs
// less processor time per byte than AES-256, which shows in the throughput of large uploads.
const char* const strongCiphers =
    "ECDHE+AES128GCM:ECDHE+AES256GCM:ECDHE+CHACHA20:DHE+AESGCM:!aNULL:!eNULL:!MD5:!SHA1:!RC4:!3DES";
const char* const tls13Suites = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";

thread_local SSL* lastHandshake = nullptr;

void noteHandshake(const SSL* connection, int where, int) {
    if ((where & SSL_CB_HANDSHAKE_START) == 0) return;
    lastHandshake = const_cast<SSL*>(connection);
    TlsSessions::noteHandshakeStart(const_cast<SSL*>(connection));
}

// The refusal of the handshake in progress on each thread (OpenSSL verifies on the calling thread).
// A map under a lock rather than thread-local storage: MinGW's thread-local objects are torn down at
// thread exit in an order that crashed OpenSSL's own per-thread clean-up. An entry lives only from a
// refusal until the handshake that met it takes it.
std::mutex problemsMutex;
std::map<std::thread::id, std::string> problems;

std::string utcText(const Poco::DateTime& time) {
    return Poco::DateTimeFormatter::format(time, "%Y-%m-%d %H:%M:%S UTC");
}

// OpenSSL's name for the problem, then what it concerns in the user's terms.
std::string describe(const Poco::Net::VerificationErrorArgs& args) {
    const Poco::Net::X509Certificate& certificate = args.certificate();
    std::string text = args.errorMessage();
    switch (args.errorNumber()) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
            text += ": it expired on " + utcText(certificate.expiresOn());
            break;
        case X509_V_ERR_CERT_NOT_YET_VALID:
            text += ": it is valid only from " + utcText(certificate.validFrom());
            break;
        default:
            break;
    }
    return text + " (certificate of " + certificate.commonName() + ", issued by " +
           certificate.issuerName(Poco::Crypto::X509Certificate::NID_COMMON_NAME) + ")";
}

// Refuses every certificate that fails verification, as a rejecting handler does, and keeps why for
// the failure line: otherwise every refusal would read "certificate verify failed".
class RecordingRejectHandler : public Poco::Net::InvalidCertificateHandler {
  public:
    RecordingRejectHandler() : InvalidCertificateHandler(false) {}
    void onInvalidCertificate(const void*, Poco::Net::VerificationErrorArgs& args) override {
        noteCertificateProblem(describe(args));
        args.setIgnoreError(false);
    }
};

}  // namespace

SSL* lastHandshakeOnThisThread() { return lastHandshake; }

std::string takeCertificateProblem() {
    std::lock_guard<std::mutex> lock(problemsMutex);
    const auto found = problems.find(std::this_thread::get_id());
    if (found == problems.end()) return {};
    std::string problem = std::move(found->second);
    problems.erase(found);
    return problem;
}

void noteCertificateProblem(const std::string& problem) {
    std::lock_guard<std::mutex> lock(problemsMutex);
    problems.emplace(std::this_thread::get_id(), problem);  // the first refusal of a handshake stays
}

ClientTlsContext::LibraryUse::LibraryUse() {
    platform::startNetworking();
    Poco::Net::initializeSSL();
}

ClientTlsContext::LibraryUse::~LibraryUse() { Poco::Net::uninitializeSSL(); }

ClientTlsContext::ClientTlsContext() {
    Poco::Net::Context::Params params;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    params.loadDefaultCAs = true;
    params.cipherList = strongCiphers;
    Poco::Net::Context::Ptr context(new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params));
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    if (SSL_CTX_set_ciphersuites(context->sslContext(), tls13Suites) != 1)
        throw Poco::Net::SSLContextException("the TLS 1.3 cipher suites cannot be set");
    SSL_CTX_set_info_callback(context->sslContext(), noteHandshake);
    // Where OpenSSL's default verify paths are not the system's trust store (Windows), the system's
    // roots join them; SSL_CERT_FILE and SSL_CERT_DIR still count.
    const Status added = platform::addSystemRootCertificates(SSL_CTX_get_cert_store(context->sslContext()));
    if (!added.succeeded()) throw Poco::Net::SSLContextException(added.message);
    // The context's own handler: the refusals of this client's handshakes are recorded, whatever
    // other clients or servers the process holds.
    context->setInvalidCertificateHandler(new RecordingRejectHandler);
    TlsSessions::attachTo(context);
    tlsContext = std::move(context);
}

// The context goes before the library use it was made under.
ClientTlsContext::~ClientTlsContext() { tlsContext = nullptr; }

}  // namespace vantorel
