#ifndef VANTOREL_CLIENT_EXCHANGEERROR_H
#define VANTOREL_CLIENT_EXCHANGEERROR_H

// A failed exchange, said in the user's terms ("could not reach render.example:443: the connection
// was refused", "render.example:443 did not answer in time (60 s)"). The transport turns the
// network, proxy and TLS layers' errors into this, so every failure line names the peer and what
// went wrong; its display text is the message alone.

#include <Poco/Net/NetException.h>

#include <string>

namespace vantorel {

class ExchangeError : public Poco::Net::NetException {
  public:
    explicit ExchangeError(const std::string& message) : Poco::Net::NetException(message) {}
    const char* name() const noexcept override { return ""; }
    const char* className() const noexcept override { return "ExchangeError"; }
    Poco::Exception* clone() const override { return new ExchangeError(*this); }
    void rethrow() const override { throw *this; }
};

}  // namespace vantorel

#endif  // VANTOREL_CLIENT_EXCHANGEERROR_H
