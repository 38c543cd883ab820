// Every wait of an exchange is bounded and ends at once when the client is interrupted: the TCP
// connect, the TLS handshake, a proxy's answer, the answer, an answer drip-fed for ever, and an
// answer too large to read. Each wait is tried against a loopback server that makes it last, and
// ended both ways: by its own bound, and by interrupt() from another thread.
#include "ClientTestSupport.h"

#include "client/ExchangeError.h"
#include "client/HttpExchange.h"
#include "support/StallServer.h"

#include <Poco/Net/HTTPMessage.h>
#include <Poco/Net/HTTPRequest.h>
#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <thread>

namespace vantorel::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs `call` and interrupts the client from another thread while it waits.
template <typename Call>
CallOutcome interruptedWhileWaiting(KestrovaClient& client, Call&& call) {
    // Started before the call because the call blocks this thread. The 300 ms give it time to
    // reach the wait under test, and the join below ends the use of the client reference before
    // the function returns.
    std::thread interrupter([&client] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        client.interrupt();
    });
    const CallOutcome outcome = call();
    interrupter.join();
    return outcome;
}

class Waits : public ClientTest {};

// Each case gets stuck at a different stage. The first two address a stalling server directly and
// need no scenario; the other two reach the simulator, which holds its answer back for ten minutes
// or sends it bit by bit.
TEST_F(Waits, EveryWaitEndsWhenTheClientIsInterrupted) {
    StallServer silent(StallServer::Mode::Silent);
    StallServer backlogged(StallServer::Mode::FullBacklog);
    struct Case {
        const char* wait;
        std::string url;
        const char* scenario;
    };
    const Case cases[] = {
        {"TCP connect", "https://" + backlogged.address() + "/kvx/aaa/oauth2/token", "{}"},
        {"TLS handshake", "https://" + silent.address() + "/kvx/aaa/oauth2/token", "{}"},
        {"answer", url("/kvx/aaa/oauth2/token?type=0&userToken=t"),
         R"({"calls": {"serviceToken": {"delayMs": 600000}}})"},
        {"drip-fed answer", url("/kvx/aaa/oauth2/token?type=0&userToken=t"),
         R"({"calls": {"serviceToken": {"dripMs": 1000}}})"},
    };
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        // An interrupted client refuses every later exchange, so each case needs one of its own.
        KestrovaClient fresh(clientSettingsFor(simulator));
        capture->clear();
        const CallOutcome outcome =
            interruptedWhileWaiting(fresh, [&] { return fresh.getKVXToken(c.url, "t"); });
        EXPECT_EQ(outcome.kind, CallOutcome::ExchangeFailed) << c.wait;
        // The message must name the interruption; a wait that ran into its own time limit would
        // also be an ExchangeFailed, and the kind alone could not tell them apart.
        EXPECT_EQ(outcome.message, "request failed. exception = interrupted") << c.wait << "\n"
                                                                              << capture->dump();
    }
}

TEST_F(Waits, AProxyThatNeverAnswersIsInterruptedToo) {
    StallServer silent(StallServer::Mode::Silent);
    ClientSettings settings = clientSettingsFor(simulator);
    // The silent server takes the place of the proxy while the URL still points at the simulator,
    // so the wait that gets interrupted is the one for the proxy.
    settings.proxy.server = ProxyServer{"127.0.0.1", static_cast<std::uint16_t>(silent.port()), "", ""};
    settings.proxy.origin = "HTTPS_PROXY";
    KestrovaClient proxied(settings);
    const CallOutcome outcome = interruptedWhileWaiting(
        proxied, [&] { return proxied.getKVXToken(url("/kvx/aaa/oauth2/token?type=0&userToken=t"), "t"); });
    EXPECT_EQ(outcome.message, "request failed. exception = interrupted");
}

TEST_F(Waits, EveryWaitEndsByItselfAndSaysWhichItWas) {
    authenticate();
    StallServer silent(StallServer::Mode::Silent);
    StallServer backlogged(StallServer::Mode::FullBacklog);
    TestFile file(patternedBytes(10000));
    struct Case {
        std::string scenario;
        std::string line;  // the failure line, after "failed: exception = "
    };
    const std::string service = R"({"service": {"fileBaseUrl": "https://)";
    const Case cases[] = {
        {service + backlogged.address() + R"("}})",
         "could not reach " + backlogged.address() + ": no connection within 3 s"},
        {service + silent.address() + R"("}})",
         silent.address() + " did not answer the TLS handshake in time (3 s)"},
        {R"({"calls": {"upload": {"floodBytes": 1073741824}}})", "is larger than 1 MiB (1073741824 bytes)"},
        {R"({"calls": {"upload": {"floodBytes": 1073741824, "floodChunked": true}}})",
         "is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        simulator.setScenario(c.scenario);
        KestrovaClient fresh(clientSettingsFor(simulator));
        ASSERT_TRUE(
            fresh.getKVXToken(url("/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token"), "sim-user-token")
                .succeeded());
        capture->clear();
        std::string fileId;
        const CallOutcome outcome = fresh.uploadScene(file.path(), "57.zip", fileId);
        EXPECT_EQ(outcome.kind, CallOutcome::ExchangeFailed) << c.scenario << "\n" << capture->dump();
        EXPECT_THAT(outcome.message, StartsWith("failed: exception = ")) << c.scenario;
        EXPECT_THAT(outcome.message, HasSubstr(c.line)) << c.scenario;
    }
}

// Once a streamed body has left, its answer is awaited for its own limit (here 2 s), not for the
// receive time-out (1 s) that bounded the sending.
TEST_F(Waits, TheAnswerToABodyThatHasLeftIsAwaitedForItsOwnLimit) {
    authenticate();
    TestFile file(patternedBytes(100000));
    const ConnectionTimeouts timeouts{Poco::Timespan(3, 0), Poco::Timespan(1, 0), Poco::Timespan(1, 0),
                                      Poco::Timespan(120, 0), Poco::Timespan(2, 0)};
    for (const int delay : {1500, 3500}) {
        simulator.setScenario(R"({"calls": {"upload": {"delayMs": )" + std::to_string(delay) + "}}}");
        Connections connections({});
        HttpExchange exchange(url("/upload?name=package.zip"), Poco::Net::HTTPRequest::HTTP_PUT,
                              Poco::Net::HTTPMessage::HTTP_1_1, timeouts, connections);
        exchange.request().setContentType("application/octet-stream");
        exchange.request().set("authorization", "Bearer sim-access-token");
        FileUploadBody body(file.path());
        exchange.sendBody(body, [] {}, [](std::uint64_t) {});
        try {
            EXPECT_EQ(exchange.receive().getStatus(), Poco::Net::HTTPResponse::HTTP_OK) << delay;
            EXPECT_EQ(delay, 1500) << "an answer later than its limit was waited for";
        } catch (const ExchangeError& error) {
            EXPECT_EQ(delay, 3500) << error.message();
            EXPECT_EQ(error.message(), exchange.peer() + " did not answer in time (no data for 2 s)");
        }
    }
}

// The whole answer is bounded however it is dripped; the bound here is a second instead of two minutes.
TEST_F(Waits, ADripFedAnswerEndsAtTheWholeAnswersBound) {
    // A gap of 300 ms is far below the 3 s limits, so no single pause can end the exchange; that
    // leaves the 1 s bound given as the last of the four timeouts.
    simulator.setScenario(R"({"calls": {"serviceToken": {"dripMs": 300}}})");
    Connections connections({});
    ConnectionTimeouts timeouts{Poco::Timespan(3, 0), Poco::Timespan(3, 0), Poco::Timespan(3, 0),
                                Poco::Timespan(1, 0)};
    HttpExchange exchange(url("/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token"),
                          Poco::Net::HTTPRequest::HTTP_GET, Poco::Net::HTTPMessage::HTTP_1_0, timeouts,
                          connections);
    exchange.request().setContentType("application/json");
    exchange.request().set("authorization", "bearer sim-user-token");
    exchange.sendHeaderOnly();
    // The bound may run out in receive() or in readBody(), so both stand inside the try. Getting
    // past them means the bound did not work, and the test fails there.
    try {
        exchange.receive();
        exchange.readBody();
        ADD_FAILURE() << "the drip-fed answer was read whole";
    } catch (const ExchangeError& error) {
        EXPECT_EQ(error.message(), exchange.peer() + " did not send its whole answer within 1 s");
    }
}

}  // namespace
}  // namespace vantorel::testing
