// A host name that resolves to several addresses, IPv6 and IPv4, with the service on one family
// only: the connection tries them in the resolver's order and takes the first that connects; when
// none does, the failure line names each address and why. The resolver is the test's own, so the
// order is certain; the service is the simulator on 127.0.0.1, or a relay to it on [::1] only.
#include "ClientTestSupport.h"

#include "client/ExchangeError.h"
#include "client/HttpExchange.h"
#include "support/SlowReader.h"
#include "support/StallServer.h"

#include <Poco/Net/HTTPMessage.h>
#include <Poco/Net/HTTPRequest.h>
#include <gmock/gmock.h>

namespace vantorel::testing {
namespace {

const Poco::Net::SocketAddress v4("127.0.0.1", 0);
const Poco::Net::SocketAddress v6("::1", 0);

class AddressFallback : public ClientTest {
  protected:
    // A service-token request to https://localhost:port whose name resolves to `order`.
    CallOutcome requestThrough(int port, const std::vector<Poco::Net::SocketAddress>& order,
                               const ConnectionTimeouts& timeouts = ConnectionTimeouts{
                                   Poco::Timespan(3, 0), Poco::Timespan(3, 0), Poco::Timespan(3, 0)}) {
        Connections connections({});
        connections.setResolver([order](const std::string& host, std::uint16_t resolvedPort) {
            platform::HostAddresses result;
            if (host == "localhost")
                for (const Poco::Net::SocketAddress& address : order)
                    result.addresses.push_back({address.family() == Poco::Net::SocketAddress::IPv6
                                                    ? platform::HostAddress::Family::IPv6
                                                    : platform::HostAddress::Family::IPv4,
                                                address.host().toString(), resolvedPort});
            return result;
        });
        try {
            HttpExchange exchange("https://localhost:" + std::to_string(port) +
                                      "/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token",
                                  Poco::Net::HTTPRequest::HTTP_GET, Poco::Net::HTTPMessage::HTTP_1_0, timeouts,
                                  connections);
            exchange.request().setContentType("application/json");
            exchange.request().set("authorization", "bearer sim-user-token");
            exchange.sendHeaderOnly();
            if (exchange.receive().getStatus() != Poco::Net::HTTPResponse::HTTP_OK)
                return CallOutcome::failure(CallOutcome::HttpError, "status");
            exchange.readBody();
            return CallOutcome::success();
        } catch (const ExchangeError& error) {
            return CallOutcome::failure(CallOutcome::ExchangeFailed, error.message());
        }
    }
};

TEST_F(AddressFallback, TheFirstAddressThatConnectsIsUsedWhicheverFamilyComesFirst) {
    // Nothing listens on [::1] at the simulator's port, and the relay listens on [::1] only.
    SlowReader ipv6Only(simulator.port(), 1000 * 1000 * 1000, std::numeric_limits<std::uint64_t>::max(),
                        std::chrono::seconds(60), "::1");
    EXPECT_TRUE(requestThrough(simulator.port(), {v6, v4}).succeeded()) << "IPv4 only, IPv6 first";
    EXPECT_TRUE(requestThrough(ipv6Only.port(), {v4, v6}).succeeded()) << "IPv6 only, IPv4 first";
    EXPECT_TRUE(requestThrough(simulator.port(), {v4}).succeeded());
}

TEST_F(AddressFallback, TheFailureLineNamesEveryAddressTried) {
    const int closed = closedLoopbackPort();
    const std::string refused = "the connection was refused";
    EXPECT_TRUE(outcomeIs(requestThrough(closed, {v6, v4}), CallOutcome::ExchangeFailed,
                          "could not reach localhost:" + std::to_string(closed) + ": [::1]: " + refused +
                              "; 127.0.0.1: " + refused));
    EXPECT_TRUE(outcomeIs(requestThrough(closed, {v4}), CallOutcome::ExchangeFailed,
                          "could not reach localhost:" + std::to_string(closed) + ": 127.0.0.1: " + refused));
    EXPECT_TRUE(outcomeIs(requestThrough(closed, {}), CallOutcome::ExchangeFailed,
                          "could not reach localhost:" + std::to_string(closed) + ": the host name has no address"));
}

// An address that never answers takes only its share of the connect time-out: the next address
// still gets the rest.
TEST_F(AddressFallback, ASilentAddressLeavesTimeForTheNext) {
    StallServer backlogged(StallServer::Mode::FullBacklog);
    const ConnectionTimeouts oneSecond{Poco::Timespan(1, 0), Poco::Timespan(3, 0), Poco::Timespan(3, 0)};
    // [::1] at the backlogged port: refused at once, after the silent 127.0.0.1 had its half.
    EXPECT_TRUE(outcomeIs(requestThrough(backlogged.port(), {v4, v6}, oneSecond), CallOutcome::ExchangeFailed,
                          "could not reach localhost:" + std::to_string(backlogged.port()) +
                              ": 127.0.0.1: no connection within 500 ms; [::1]: the connection was refused"));
}

}  // namespace
}  // namespace vantorel::testing
