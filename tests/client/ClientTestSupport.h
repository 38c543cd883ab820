#ifndef VANTOREL_TESTS_CLIENT_CLIENTTESTSUPPORT_H
#define VANTOREL_TESTS_CLIENT_CLIENTTESTSUPPORT_H

// Shared pieces of the client's simulator tests: a log capture and a fixture that runs one
// simulator and one client for each test.

#include "client/KestrovaClient.h"
#include "support/SimulatorProcess.h"
#include "support/StallServer.h"

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/SHA2Engine.h>
#include <Poco/TemporaryFile.h>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace vantorel::testing {

struct LoggedLine {
    std::string logger;
    Poco::Message::Priority priority;
    std::string text;
};

// Collects every log line of the process.
class LogCapture : public Poco::Channel {
  public:
    void log(const Poco::Message& message) override {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back({message.getSource(), message.getPriority(), message.getText()});
    }

    std::vector<LoggedLine> all() const {
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }

    bool has(const std::string& logger, Poco::Message::Priority priority, const std::string& text) const {
        for (const LoggedLine& line : all())
            if (line.logger == logger && line.priority == priority && line.text == text) return true;
        return false;
    }

    // A line that starts with `prefix` and holds `part` somewhere after it.
    bool hasPrefix(const std::string& logger, Poco::Message::Priority priority, const std::string& prefix,
                   const std::string& part = "") const {
        for (const LoggedLine& line : all())
            if (line.logger == logger && line.priority == priority && line.text.rfind(prefix, 0) == 0 &&
                line.text.find(part, prefix.size()) != std::string::npos)
                return true;
        return false;
    }

    std::string dump() const {
        std::string text;
        for (const LoggedLine& line : all())
            text += "[" + line.logger + "] " + std::to_string(line.priority) + " " + line.text + "\n";
        return text;
    }

    void clear() {
        std::lock_guard<std::mutex> lock(mutex);
        lines.clear();
    }

  private:
    mutable std::mutex mutex;
    std::vector<LoggedLine> lines;
};

inline Poco::AutoPtr<LogCapture> captureLogs() {
    Poco::AutoPtr<LogCapture> capture(new LogCapture);
    Poco::Logger::root().setLevel(Poco::Message::PRIO_INFORMATION);
    Poco::Logger::setChannel("", capture);
    return capture;
}

// A file with the given bytes in a folder of its own; both removed at the end of the test.
struct TestFile {
    explicit TestFile(const std::string& content, const std::string& name = "package.zip") {
        Poco::File(folder.path()).createDirectories();
        pathText = folder.path() + "/" + name;
        std::ofstream(pathText, std::ios::binary) << content;
    }
    const std::string& path() const { return pathText; }

    Poco::TemporaryFile folder;
    std::string pathText;
};

inline std::string patternedBytes(std::size_t length) {
    std::string bytes(length, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

inline std::string sha256Hex(const std::string& bytes) {
    Poco::SHA2Engine engine(Poco::SHA2Engine::SHA_256);
    engine.update(bytes);
    return Poco::DigestEngine::digestToHex(engine.digest());
}

// The simulator as file service and render base address, without a proxy.
inline ClientSettings clientSettingsFor(const SimulatorProcess& simulator) {
    return {simulator.baseUrl(), simulator.baseUrl(), ProxySettings{}};
}

// The outcome is of `kind` and its line starts with `prefix` and holds `part` after it.
inline ::testing::AssertionResult outcomeIs(const CallOutcome& outcome, CallOutcome::Kind kind,
                                            const std::string& prefix, const std::string& part = "") {
    if (outcome.kind == kind && outcome.message.rfind(prefix, 0) == 0 &&
        outcome.message.find(part, prefix.size()) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "kind " << outcome.kind << " (expected " << kind << "), line \"" << outcome.message
           << "\" (expected \"" << prefix << "...\" holding \"" << part << "\")";
}

// One simulator (default scenario, trusted CA) and one client per test.
class ClientTest : public ::testing::Test {
  protected:
    ClientTest() : capture(captureLogs()) {
        simulator.trustCa();
        client = std::make_unique<KestrovaClient>(clientSettingsFor(simulator));
    }

    std::string url(const std::string& path) const { return simulator.baseUrl() + path; }

    // `line` with "{host}" standing for the simulator's host and port, as failure lines name it.
    std::string atHost(std::string line) const {
        const std::string peer = "localhost:" + std::to_string(simulator.port());
        for (std::size_t at = line.find("{host}"); at != std::string::npos; at = line.find("{host}", at))
            line.replace(at, 6, peer);
        return line;
    }

    // Gives the client its service token and addresses.
    void authenticate() {
        ASSERT_TRUE(
            client
                ->getKVXToken(url("/kvx/aaa/oauth2/token?type=0&userToken=sim-user-token"), "sim-user-token")
                .succeeded())
            << capture->dump() << simulator.output();
        capture->clear();
    }

    // Every log line so far is free of the simulator's default secrets.
    void expectNoSecretLogged() const {
        for (const LoggedLine& line : capture->all())
            for (const char* secret : {"sim-user-token", "sim-jwt-token", "sim-access-token"})
                EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
    }

    SimulatorProcess simulator;
    Poco::AutoPtr<LogCapture> capture;
    std::unique_ptr<KestrovaClient> client;
};

}  // namespace vantorel::testing

#endif  // VANTOREL_TESTS_CLIENT_CLIENTTESTSUPPORT_H
