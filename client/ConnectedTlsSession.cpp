#include "client/ConnectedTlsSession.h"

#include "platform/SocketQueues.h"

#include <Poco/Net/SSLException.h>

#include <openssl/err.h>

namespace vantorel {

ConnectedTlsSession::ConnectedTlsSession(const TlsConnection& connection)
    : HTTPClientSession(connection.secure), transport(connection.transport), tls(connection.tls) {}

bool ConnectedTlsSession::answerHasBegun() {
    if (begun) return true;
    if (!tls) return false;
    // Decrypted application data already waits in the TLS layer.
    if (SSL_pending(tls) > 0) return begun = true;
    // Nothing new has come in: nothing to look at.
    if (platform::unreadBytes(transport.impl()->sockfd()) == 0) return false;
    // A peek takes in the records that arrived (tickets are handled there and then) and leaves any
    // application data for the answer's reading. Non-blocking, it returns at once whatever came.
    char byte = 0;
    int peeked = -1;
    int error = SSL_ERROR_NONE;
    try {
        transport.setBlocking(false);
        peeked = SSL_peek(tls, &byte, 1);
        error = peeked > 0 ? SSL_ERROR_NONE : SSL_get_error(tls, peeked);
        transport.setBlocking(true);
    } catch (const Poco::Exception&) {
        // The socket itself failed: the answer's reading says how.
        return begun = true;
    }
    if (peeked > 0) return begun = true;
    if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
        ERR_clear_error();
        return false;  // records without application data, or part of a record
    }
    // The end of the connection or a TLS error: left in place for the answer's reading to report.
    return begun = true;
}

int ConnectedTlsSession::read(char* buffer, std::streamsize length) {
    try {
        return HTTPClientSession::read(buffer, length);
    } catch (const Poco::Net::SSLConnectionUnexpectedlyClosedException&) {
        return 0;
    }
}

}  // namespace vantorel
