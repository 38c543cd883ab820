/*
 * One mutex guards the flag and the socket list together, so a socket is either listed in time for
 * interrupt() to shut it down or turned away by attach(). Nothing here clears the flag.
 */
#include "client/ConnectionInterrupt.h"

#include "platform/SocketShutdown.h"

#include <Poco/Net/NetException.h>

namespace vantorel {

void ConnectionInterrupt::interrupt() {
    std::lock_guard<std::mutex> lock(mutex);
    interrupted = true;
    for (poco_socket_t socket : attached) platform::shutDownSocket(socket);
}

void ConnectionInterrupt::throwIfInterrupted() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (interrupted) throw Poco::Net::NetException("interrupted");
}

void ConnectionInterrupt::attach(poco_socket_t socket) {
    std::lock_guard<std::mutex> lock(mutex);
    if (interrupted) throw Poco::Net::NetException("interrupted");
    attached.push_back(socket);
}

void ConnectionInterrupt::detach(poco_socket_t socket) {
    std::lock_guard<std::mutex> lock(mutex);
    // A socket that is not listed is ignored, and one listed twice loses one entry.
    const auto found = std::find(attached.begin(), attached.end(), socket);
    if (found != attached.end()) attached.erase(found);
}

}  // namespace vantorel
