#ifndef VANTOREL_CLIENT_CONNECTIONINTERRUPT_H
#define VANTOREL_CLIENT_CONNECTIONINTERRUPT_H

// Lets another thread stop the client's exchanges: the connection in use is shut down at once, so a
// send or receive blocked on it fails, and every later exchange fails before it connects.

#include <Poco/Net/StreamSocket.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace vantorel {

class ConnectionInterrupt {
  public:
    // Any thread.
    void interrupt();

    // Throws Poco::Net::NetException ("interrupted") when interrupt() has been called.
    void throwIfInterrupted() const;

    // The exchange's own thread: registers a connected socket that interrupt() shuts down, until
    // detach() of the same socket. Exchanges may nest (a progress report made during an upload),
    // so every attached socket is kept. Throws like throwIfInterrupted.
    void attach(poco_socket_t socket);
    void detach(poco_socket_t socket);

  private:
    mutable std::mutex mutex;
    bool interrupted = false;
    std::vector<poco_socket_t> attached;
};

// Keeps a socket attached for the lifetime of a scope.
class AttachedConnection {
  public:
    AttachedConnection(ConnectionInterrupt* interrupt, const Poco::Net::StreamSocket& socket)
        : interrupt(interrupt), socket(socket.impl()->sockfd()) {
        if (interrupt) interrupt->attach(this->socket);
    }
    ~AttachedConnection() {
        if (interrupt) interrupt->detach(socket);
    }
    AttachedConnection(const AttachedConnection&) = delete;
    AttachedConnection& operator=(const AttachedConnection&) = delete;

  private:
    ConnectionInterrupt* interrupt;
    poco_socket_t socket;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CONNECTIONINTERRUPT_H
