// An upload body that is still draining out of the socket's send buffer when its last byte has been
// handed over: the answer's time-out starts only once the body has left. A peer that reads slowly
// (support/SlowReader.h) stands in for a slow uplink; the time-outs here are a second instead of
// the file service's three, so the tests stay short.
#include "ClientTestSupport.h"

#include "client/ExchangeError.h"
#include "client/HttpExchange.h"
#include "support/SlowReader.h"

#include <Poco/Net/HTTPMessage.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Path.h>
#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vantorel::testing {
namespace {

using Clock = std::chrono::steady_clock;
using ::testing::HasSubstr;

const ConnectionTimeouts oneSecond{Poco::Timespan(3, 0), Poco::Timespan(1, 0), Poco::Timespan(1, 0)};

class SlowUplink : public ClientTest {
  protected:
    // An api upload of `file` through `link`; returns when the body has been sent (and drained).
    // `lastChunk` is when its last byte was handed to the connection.
    std::unique_ptr<HttpExchange> sendThrough(const SlowReader& link, const TestFile& file,
                                              const ConnectionTimeouts& timeouts, Connections& connections,
                                              Clock::time_point& lastChunk) {
        auto exchange = std::make_unique<HttpExchange>(
            "https://localhost:" + std::to_string(link.port()) + "/upload?name=package.zip",
            Poco::Net::HTTPRequest::HTTP_PUT, Poco::Net::HTTPMessage::HTTP_1_1, timeouts, connections);
        exchange->request().setContentType("application/octet-stream");
        exchange->request().set("authorization", "Bearer sim-access-token");
        FileUploadBody body(file.path());
        exchange->sendBody(body, [] {}, [&](std::uint64_t) { lastChunk = Clock::now(); });
        return exchange;
    }
};

TEST_F(SlowUplink, ABodyStillLeavingWhenHandedOverIsAnsweredInTime) {
    const std::string content = patternedBytes(3 * 1024 * 1024);
    TestFile file(content);
    SlowReader link(simulator.port(), 1500 * 1000);
    Connections connections({});
    Clock::time_point lastChunk;
    std::unique_ptr<HttpExchange> exchange = sendThrough(link, file, oneSecond, connections, lastChunk);

    // The case at hand: the body went on leaving for longer than the answer's time-out after its last
    // byte was handed over (the send buffer held that much).
    ASSERT_TRUE(link.lastByteForwarded());
    EXPECT_GT(*link.lastByteForwarded() - lastChunk, std::chrono::seconds(1));

    EXPECT_EQ(exchange->receive().getStatus(), Poco::Net::HTTPResponse::HTTP_OK);
    EXPECT_THAT(exchange->readBody(), HasSubstr("\"success\""));
    const auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"), sha256Hex(content));
}

// The service's session tickets come back only after the whole body was handed over (a long way
// back, and no pause before the body): they are no answer, and the body still has seconds to leave.
TEST_F(SlowUplink, SessionTicketsArrivingWhileTheBodyLeavesDoNotStartTheAnswersTime) {
    const std::string content = patternedBytes(2 * 1024 * 1024);
    TestFile file(content);
    SlowReader link(simulator.port(), 700 * 1000);
    link.delayReplies(std::chrono::milliseconds(300));
    Connections connections({});
    Clock::time_point lastChunk;
    std::unique_ptr<HttpExchange> exchange =
        sendThrough(link, file, oneSecond, connections, lastChunk);
    try {
        EXPECT_EQ(exchange->receive().getStatus(), Poco::Net::HTTPResponse::HTTP_OK);
        EXPECT_THAT(exchange->readBody(), HasSubstr("\"success\""));
    } catch (const ExchangeError& error) {
        ADD_FAILURE() << error.message();
    }
    ASSERT_TRUE(link.lastByteForwarded());
    EXPECT_GT(*link.lastByteForwarded() - lastChunk, std::chrono::seconds(1));
    const auto uploads = simulator.journal("upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0]->getObject("body")->getValue<std::string>("sha256"), sha256Hex(content));
}

// A TLS server (the simulator's certificate) that answers 400 as soon as a request's header is in,
// then reads nothing more but keeps the connection open until it ends (`lifetime`).
class EarlyAnsweringServer {
  public:
    explicit EarlyAnsweringServer(const std::string& certificateFolder,
                                  std::chrono::seconds lifetime = std::chrono::seconds(30))
        : context(new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, certificateFolder + "/server.key",
                                         certificateFolder + "/server.pem", "", Poco::Net::Context::VERIFY_NONE)),
          server(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context),
          deadline(std::chrono::steady_clock::now() + lifetime) {
        server.setReceiveBufferSize(16 * 1024);
        thread = std::thread([this] { serve(); });
    }
    ~EarlyAnsweringServer() {
        stopping = true;
        thread.join();
    }
    int port() const { return server.address().port(); }

  private:
    bool running() const { return !stopping && std::chrono::steady_clock::now() < deadline; }

    void serve() {
        try {
            while (running() && !server.poll(Poco::Timespan(0, 20000), Poco::Net::Socket::SELECT_READ)) {
            }
            if (!running()) return;
            Poco::Net::StreamSocket connection = server.acceptConnection();
            connection.setReceiveTimeout(Poco::Timespan(5, 0));
            std::string received;
            char piece[1024];
            while (running() && received.find("\r\n\r\n") == std::string::npos) {
                const int count = connection.receiveBytes(piece, sizeof piece);
                if (count <= 0) return;
                received.append(piece, static_cast<std::size_t>(count));
            }
            const std::string answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
            connection.sendBytes(answer.data(), static_cast<int>(answer.size()));
            while (running()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } catch (const Poco::Exception&) {
            // The client went away; the test says what it saw.
        }
    }

    Poco::Net::Context::Ptr context;
    Poco::Net::SecureServerSocket server;
    std::chrono::steady_clock::time_point deadline;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// The service answers before it has taken the body and takes nothing more: the answer, not the stall
// limit, ends the wait for the body to leave.
TEST_F(SlowUplink, AnAnswerBeforeTheWholeBodyLeftEndsTheWait) {
    EarlyAnsweringServer early(Poco::Path(simulator.caFile()).parent().toString());
    TestFile file(patternedBytes(512 * 1024));
    Connections connections({});
    const ConnectionTimeouts patient{Poco::Timespan(3, 0), Poco::Timespan(20, 0), Poco::Timespan(20, 0)};
    HttpExchange exchange("https://localhost:" + std::to_string(early.port()) + "/upload?name=package.zip",
                          Poco::Net::HTTPRequest::HTTP_PUT, Poco::Net::HTTPMessage::HTTP_1_1, patient,
                          connections);
    exchange.request().setContentType("application/octet-stream");
    FileUploadBody body(file.path());
    try {
        exchange.sendBody(body, [] {}, [](std::uint64_t) {});
        EXPECT_EQ(exchange.receive().getStatus(), Poco::Net::HTTPResponse::HTTP_BAD_REQUEST);
    } catch (const ExchangeError& error) {
        ADD_FAILURE() << error.message();
    }
}

// The peer takes 64 KiB and then nothing: the whole body fits in the send buffer, so only the wait
// for it to leave can notice.
TEST_F(SlowUplink, APeerThatStopsTakingTheBodyEndsAsATimeout) {
    TestFile file(patternedBytes(512 * 1024));
    SlowReader link(simulator.port(), 1000 * 1000 * 1000, 64 * 1024);
    Connections connections({});
    Clock::time_point lastChunk;
    try {
        sendThrough(link, file, oneSecond, connections, lastChunk);
        ADD_FAILURE() << "a body the peer never took counted as sent";
    } catch (const ExchangeError& error) {
        EXPECT_EQ(error.message(),
                  "localhost:" + std::to_string(link.port()) + " did not take the request in time (1 s)");
    }
}

// Nothing leaves and the stall limit is long: only the interruption can end the wait.
TEST_F(SlowUplink, AnInterruptionEndsTheWaitForTheBodyToLeave) {
    TestFile file(patternedBytes(512 * 1024));
    SlowReader link(simulator.port(), 1000 * 1000 * 1000, 64 * 1024);
    Connections connections({});
    const ConnectionTimeouts patient{Poco::Timespan(3, 0), Poco::Timespan(60, 0), Poco::Timespan(60, 0)};
    std::thread interrupter([&connections] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        connections.interrupt();
    });
    Clock::time_point lastChunk;
    try {
        sendThrough(link, file, patient, connections, lastChunk);
        ADD_FAILURE() << "the interrupted upload counted as sent";
    } catch (const ExchangeError& error) {
        EXPECT_EQ(error.message(), "interrupted");
    }
    interrupter.join();
}

}  // namespace
}  // namespace vantorel::testing
