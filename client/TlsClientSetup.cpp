#include "client/TlsClientSetup.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <Poco/Net/SSLException.h>

#include <openssl/ssl.h>

#include "platform/NetworkStartup.h"
#include "platform/SystemCertificates.h"

#include <stdexcept>

namespace vantorel {

namespace {

// Forward-secret AEAD suites only. AES-128-GCM comes first in both lists: it is strong and costs
// less processor time per byte than AES-256, which shows in the throughput of large uploads.
const char* const strongCiphers =
    "ECDHE+AES128GCM:ECDHE+AES256GCM:ECDHE+CHACHA20:DHE+AESGCM:!aNULL:!eNULL:!MD5:!SHA1:!RC4:!3DES";
const char* const tls13Suites = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";

thread_local SSL* lastHandshake = nullptr;

void noteHandshake(const SSL* connection, int where, int) {
    if (where & SSL_CB_HANDSHAKE_START) lastHandshake = const_cast<SSL*>(connection);
}

}  // namespace

SSL* lastHandshakeOnThisThread() { return lastHandshake; }

void setUpClientTls() {
    platform::startNetworking();
    Poco::Net::initializeSSL();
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
    try {
        platform::addSystemRootCertificates(SSL_CTX_get_cert_store(context->sslContext()));
    } catch (const std::runtime_error& error) {
        throw Poco::Net::SSLContextException(error.what());
    }
    Poco::SharedPtr<Poco::Net::InvalidCertificateHandler> rejecting(
        new Poco::Net::RejectCertificateHandler(false));
    Poco::Net::SSLManager::instance().initializeClient(nullptr, rejecting, context);
}

void shutDownClientTls() {
    Poco::Net::SSLManager::instance().shutdown();
    Poco::Net::uninitializeSSL();
}

}  // namespace vantorel
