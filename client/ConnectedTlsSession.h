#ifndef VANTOREL_CLIENT_CONNECTEDTLSSESSION_H
#define VANTOREL_CLIENT_CONNECTEDTLSSESSION_H

// An HTTP session over a TLS connection opened beforehand (directly, through a proxy, or early). It
// knows no host, so it never reconnects on its own; the caller sets the "Host" header.
//
// While a request is still leaving, answerHasBegun() looks, without waiting, at what the service has
// sent so far. Only the answer counts: TLS records that carry no application data (the session
// tickets a TLS 1.3 server sends after the handshake, key updates) are taken in by the TLS layer and
// ignored. What the answer's first read would have met (its first bytes, the end of the connection,
// an error) is kept and met by that read, so the answer reads as if nothing had looked.

#include "client/ConnectionOpener.h"

#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/StreamSocket.h>

#include <exception>
#include <string>

namespace vantorel {

class ConnectedTlsSession : public Poco::Net::HTTPClientSession {
  public:
    explicit ConnectedTlsSession(const TlsConnection& connection);

    // True once the service's answer has begun: application data has arrived, or the connection has
    // ended or failed. Never waits. Not to be called once the answer is being read.
    bool answerHasBegun();

  protected:
    // As an https session reads: a peer that closes without the TLS farewell has ended its answer;
    // a body shorter than announced is caught by the length check.
    int read(char* buffer, std::streamsize length) override;

  private:
    // One read that returns at once, whatever has arrived; false when nothing of the answer has.
    bool readWithoutWaiting();

    Poco::Net::StreamSocket transport;
    std::string early;  // answer bytes taken in while looking, from earlyStart on not yet read
    std::size_t earlyStart = 0;
    std::exception_ptr earlyError;
    bool earlyEnd = false;
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_CONNECTEDTLSSESSION_H
