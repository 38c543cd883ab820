#include "client/ConnectionInterrupt.h"

#include "platform/SocketShutdown.h"

#include <Poco/Net/NetException.h>

namespace vantorel {

void ConnectionInterrupt::interrupt() {
    std::lock_guard<std::mutex> lock(mutex);
    interrupted = true;
    if (current != POCO_INVALID_SOCKET) platform::shutDownSocket(current);
}

void ConnectionInterrupt::throwIfInterrupted() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (interrupted) throw Poco::Net::NetException("interrupted");
}

void ConnectionInterrupt::attach(const Poco::Net::StreamSocket& socket) {
    std::lock_guard<std::mutex> lock(mutex);
    if (interrupted) throw Poco::Net::NetException("interrupted");
    current = socket.impl()->sockfd();
}

void ConnectionInterrupt::detach() {
    std::lock_guard<std::mutex> lock(mutex);
    current = POCO_INVALID_SOCKET;
}

}  // namespace vantorel
