#ifndef VANTOREL_CLIENT_CONNECTEDTLSSESSION_H
#define VANTOREL_CLIENT_CONNECTEDTLSSESSION_H

// An HTTP session over a TLS connection opened beforehand (directly, through a proxy, or early). It
// knows no host, so it never reconnects on its own; the caller sets the "Host" header.
//
// While a request is still leaving, answerHasBegun() looks, without waiting and without taking
// anything the answer's reading needs, at what the service has sent so far. Only the answer counts:
// TLS records that carry no application data (the session tickets a TLS 1.3 server sends after the
// handshake, key updates) are taken in by the TLS layer and ignored.

#include "client/ConnectionOpener.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/StreamSocket.h>

namespace vantorel {

class ConnectedTlsSession : public Poco::Net::HTTPClientSession {
  public:
    explicit ConnectedTlsSession(const TlsConnection& connection);

    // True once the service's answer has begun: application data has arrived, or the connection has
    // ended or failed (the answer's reading then says how). Never waits. Where the connection's
    // TLS object is unknown, always false.
    bool answerHasBegun();

  protected:
    // As an https session reads: a peer that closes without the TLS farewell has ended its answer;
    // a body shorter than announced is caught by the length check.
    int read(char* buffer, std::streamsize length) override;

  private:
    Poco::Net::StreamSocket transport;
    SSL* tls;
    bool begun = false;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CONNECTEDTLSSESSION_H
