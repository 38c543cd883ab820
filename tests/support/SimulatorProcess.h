#ifndef VANTOREL_TESTS_SUPPORT_SIMULATORPROCESS_H
#define VANTOREL_TESTS_SUPPORT_SIMULATORPROCESS_H

// Test fixture that runs the local service simulator (kestrova-sim) as a child process.
//
//   SimulatorProcess sim;                        // starts it, waits until it listens
//   sim.trustCa();                               // SSL_CERT_FILE = its throwaway CA
//   sim.setScenario(R"({"jobIds":[57]})");       // replace the scenario at run time
//   ... run the code under test against sim.baseUrl() ...
//   for (auto& line : sim.journal("upload")) ...   // what the simulator received
//
// The fixture owns exactly one child process and one fresh state folder. The destructor
// stops that child by its pid (SIGTERM, then SIGKILL after a bounded wait) and removes the
// folder (kept when KESTROVA_SIM_KEEP_STATE is set). Every wait is bounded; failures throw
// std::runtime_error with the simulator's own output attached.

#include <Poco/File.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/Net/HTTPSClientSession.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/StreamCopier.h>

#include "BackgroundProcess.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class SimulatorProcess {
  public:
    struct Options {
        std::vector<std::string> arguments;  ///< extra options, e.g. {"--cert-host", "example.test"}
        std::string scenarioJson;            ///< scenario given at start (--scenario); empty = default
        int lifetimeSeconds = 900;           ///< the simulator stops by itself after this time
    };

    SimulatorProcess() : SimulatorProcess(Options()) {}

    explicit SimulatorProcess(const Options& options) {
        Poco::Net::initializeSSL();
        try {
            stateDir_ = makeStateDir();
            start(options);
            waitUntilReady();
        } catch (...) {
            stop();
            Poco::Net::uninitializeSSL();
            throw;
        }
    }

    ~SimulatorProcess() {
        stop();
        if (std::getenv("KESTROVA_SIM_KEEP_STATE") == nullptr && !stateDir_.empty()) {
            try {
                Poco::File(stateDir_).remove(true);
            } catch (...) {
            }
        }
        Poco::Net::uninitializeSSL();
    }

    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    /// Path of the simulator program in this build tree (KESTROVA_SIM overrides it).
    static std::string binaryPath() {
        if (const char* overridden = std::getenv("KESTROVA_SIM")) return overridden;
        return std::string(VANTOREL_BINARY_DIR) + "/tools/simulator/kestrova-sim";
    }

    int port() const { return port_; }
    pid_t pid() const { return process_.pid(); }
    std::string baseUrl() const { return "https://localhost:" + std::to_string(port_); }
    const std::string& caFile() const { return caFile_; }
    const std::string& stateDir() const { return stateDir_; }

    /// Points OpenSSL's default verify paths of this process at caFile (SSL_CERT_FILE).
    static void setSslCertFile(const std::string& caFile) { ::setenv("SSL_CERT_FILE", caFile.c_str(), 1); }
    /// Makes this process trust the simulator's CA.
    void trustCa() const { setSslCertFile(caFile_); }

    /// Replaces the scenario (POST /_sim/scenario); throws with the simulator's reason when refused.
    /// Needs a certificate for localhost signed by ca.pem (not with --cert-* variants; give those
    /// their scenario in Options::scenarioJson instead).
    void setScenario(const std::string& json) const {
        std::string answer;
        const int status = control("POST", "/_sim/scenario", json, answer);
        if (status != 200) throw std::runtime_error("kestrova-sim refused the scenario: " + answer);
    }

    /// Every journal line so far, parsed (read from journal.jsonl, which is written before each
    /// answer leaves the simulator).
    std::vector<Poco::JSON::Object::Ptr> journal() const {
        std::vector<Poco::JSON::Object::Ptr> records;
        const std::string text = readFile(stateDir_ + "/journal.jsonl");
        // Only complete lines: a line still being written has no line feed yet.
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1) {
            if (end == start) continue;
            records.push_back(Poco::JSON::Parser()
                                  .parse(text.substr(start, end - start))
                                  .extract<Poco::JSON::Object::Ptr>());
        }
        return records;
    }

    /// The journal lines of one endpoint ("accountToken", "serviceToken", "createJob",
    /// "progress", "submitTask", "upload", "policy", "bucket", or "unknown").
    std::vector<Poco::JSON::Object::Ptr> journal(const std::string& call) const {
        std::vector<Poco::JSON::Object::Ptr> matching;
        for (const auto& record : journal()) {
            if (record->getValue<std::string>("call") == call) matching.push_back(record);
        }
        return matching;
    }

    /// The simulator's standard output and error so far.
    std::string output() const { return readFile(stateDir_ + "/sim.log"); }

  private:
    static std::string makeStateDir() { return BackgroundProcess::temporaryFolder("kestrova-sim-"); }

    static std::string readFile(const std::string& path) { return BackgroundProcess::readFile(path); }

    void start(const Options& options) {
        std::vector<std::string> arguments{binaryPath(),
                                           "--port",
                                           "0",
                                           "--state-dir",
                                           stateDir_,
                                           "--lifetime",
                                           std::to_string(options.lifetimeSeconds)};
        if (!options.scenarioJson.empty()) {
            const std::string scenarioFile = stateDir_ + "/scenario.json";
            std::ofstream(scenarioFile, std::ios::binary) << options.scenarioJson;
            arguments.insert(arguments.end(), {"--scenario", scenarioFile});
        }
        arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
        process_.start(arguments, stateDir_ + "/sim.log");
    }

    void waitUntilReady() {
        const std::string readyFile = stateDir_ + "/ready.json";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (!process_.running()) {
                throw std::runtime_error("kestrova-sim ended before it was ready:\n" + output());
            }
            if (Poco::File(readyFile).exists()) {
                const auto ready =
                    Poco::JSON::Parser().parse(readFile(readyFile)).extract<Poco::JSON::Object::Ptr>();
                port_ = ready->getValue<int>("port");
                caFile_ = ready->getValue<std::string>("caFile");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        throw std::runtime_error("kestrova-sim was not ready within 60 seconds:\n" + output());
    }

    void stop() { process_.stop(); }

    int control(const std::string& method, const std::string& target, const std::string& body,
                std::string& answer) const {
        Poco::Net::Context::Params params;
        params.caLocation = caFile_;
        params.verificationMode = Poco::Net::Context::VERIFY_STRICT;
        params.loadDefaultCAs = false;
        Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params);
        Poco::Net::HTTPSClientSession session("localhost", static_cast<Poco::UInt16>(port_), context);
        session.setTimeout(Poco::Timespan(30, 0));
        Poco::Net::HTTPRequest request(method, target, Poco::Net::HTTPMessage::HTTP_1_1);
        request.setContentType("application/json");
        request.setContentLength(static_cast<std::streamsize>(body.size()));
        session.sendRequest(request) << body;
        Poco::Net::HTTPResponse response;
        std::istream& stream = session.receiveResponse(response);
        answer.clear();
        Poco::StreamCopier::copyToString(stream, answer);
        return response.getStatus();
    }

    std::string stateDir_;
    std::string caFile_;
    int port_ = 0;
    BackgroundProcess process_;
};

#endif  // VANTOREL_TESTS_SUPPORT_SIMULATORPROCESS_H
