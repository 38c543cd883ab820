#include "client/TlsClientSetup.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <csignal>

namespace vantorel {

namespace {

// Forward-secret AEAD suites for TLS 1.2; TLS 1.3 suites are strong by construction.
const char* const strongCiphers = "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:!aNULL:!eNULL:!MD5:!SHA1:!RC4:!3DES";

} // namespace

void setUpClientTls()
{
    // A peer that closes mid-upload must turn into a write error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    Poco::Net::initializeSSL();
    Poco::Net::Context::Params params;
    params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    params.loadDefaultCAs = true;
    params.cipherList = strongCiphers;
    Poco::Net::Context::Ptr context(new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params));
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    Poco::SharedPtr<Poco::Net::InvalidCertificateHandler> rejecting(new Poco::Net::RejectCertificateHandler(false));
    Poco::Net::SSLManager::instance().initializeClient(nullptr, rejecting, context);
}

void shutDownClientTls()
{
    Poco::Net::SSLManager::instance().shutdown();
    Poco::Net::uninitializeSSL();
}

} // namespace vantorel
