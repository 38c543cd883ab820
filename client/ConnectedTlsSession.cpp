#include "client/ConnectedTlsSession.h"

#include "platform/SocketQueues.h"

#include <Poco/Net/SSLException.h>

#include <algorithm>
#include <cstring>

namespace vantorel {

ConnectedTlsSession::ConnectedTlsSession(const TlsConnection& connection)
    : HTTPClientSession(connection.secure), transport(connection.transport) {}

bool ConnectedTlsSession::answerHasBegun() {
    if (earlyEnd || earlyError || earlyStart < early.size()) return true;
    // Nothing decrypted waits in the TLS layer and nothing new has come in: nothing to look at.
    if (socket().available() <= 0 && platform::unreadBytes(socket().impl()->sockfd()) == 0) return false;
    return readWithoutWaiting();
}

bool ConnectedTlsSession::readWithoutWaiting() {
    char piece[16 * 1024];
    int received = -1;
    // The TLS layer waits (for the receive time-out) whenever its TCP socket is blocking, even when a
    // record held no application data; non-blocking, it hands back what it has and returns.
    try {
        transport.setBlocking(false);
        received = socket().receiveBytes(piece, sizeof piece);
    } catch (...) {
        earlyError = std::current_exception();
    }
    try {
        transport.setBlocking(true);
    } catch (...) {
        // A socket that cannot be set back fails the answer's reading, which says why.
    }
    if (earlyError) return true;
    if (received == 0) {
        earlyEnd = true;
        return true;
    }
    if (received < 0) return false;  // records without application data, or part of one
    early.assign(piece, static_cast<std::size_t>(received));
    earlyStart = 0;
    return true;
}

int ConnectedTlsSession::read(char* buffer, std::streamsize length) {
    if (earlyStart < early.size()) {
        const std::size_t count = std::min(early.size() - earlyStart, static_cast<std::size_t>(length));
        std::memcpy(buffer, early.data() + earlyStart, count);
        earlyStart += count;
        return static_cast<int>(count);
    }
    if (earlyError) {
        const std::exception_ptr error = earlyError;
        earlyError = nullptr;
        earlyEnd = true;
        try {
            std::rethrow_exception(error);
        } catch (const Poco::Net::SSLConnectionUnexpectedlyClosedException&) {
            return 0;
        }
    }
    if (earlyEnd) return 0;
    try {
        return HTTPClientSession::read(buffer, length);
    } catch (const Poco::Net::SSLConnectionUnexpectedlyClosedException&) {
        return 0;
    }
}

}  // namespace vantorel
