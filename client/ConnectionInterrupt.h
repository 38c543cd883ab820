#ifndef VANTOREL_CLIENT_CONNECTIONINTERRUPT_H
#define VANTOREL_CLIENT_CONNECTIONINTERRUPT_H

// Lets another thread stop the client's exchanges: the connection in use is shut down at once, so a
// send or receive blocked on it fails, and every later exchange fails before it connects.

#include <Poco/Net/StreamSocket.h>

#include <mutex>

namespace vantorel {

class ConnectionInterrupt {
  public:
    // Any thread.
    void interrupt();

    // Throws Poco::Net::NetException ("interrupted") when interrupt() has been called.
    void throwIfInterrupted() const;

    // The exchange's own thread: registers the connected socket that interrupt() shuts down, until
    // detach(). Throws like throwIfInterrupted.
    void attach(const Poco::Net::StreamSocket& socket);
    void detach();

  private:
    mutable std::mutex mutex;
    bool interrupted = false;
    poco_socket_t current = POCO_INVALID_SOCKET;
};

// Keeps a socket attached for the lifetime of a scope.
class AttachedConnection {
  public:
    AttachedConnection(ConnectionInterrupt* interrupt, const Poco::Net::StreamSocket& socket)
        : interrupt(interrupt) {
        if (interrupt) interrupt->attach(socket);
    }
    ~AttachedConnection() {
        if (interrupt) interrupt->detach();
    }
    AttachedConnection(const AttachedConnection&) = delete;
    AttachedConnection& operator=(const AttachedConnection&) = delete;

  private:
    ConnectionInterrupt* interrupt;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CONNECTIONINTERRUPT_H
