/*
 * Runs the simulator from start to stop on the calling thread, while a thread pool answers the
 * requests. The state folder, certificates and scenario are prepared first, then the TLS socket is
 * bound, and only then are the base URL and the shared state built, because both depend on the
 * actual port. ready.json appears once the server is started and is removed on a normal stop. In
 * between, the calling thread just waits for a signal or the deadline.
 */
#include "SimulatorServer.h"

#include "Journal.h"
#include "RequestRouter.h"
#include "SimulatorState.h"
#include "TestCertificates.h"

#include <Poco/File.h>
#include <Poco/JSON/Object.h>
#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/NetSSL.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Path.h>
#include <Poco/TemporaryFile.h>
#include <Poco/ThreadPool.h>

#include <openssl/ssl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>

namespace kestrova_sim {
namespace {

// tempName only invents a name, so the folder is created here; an existing folder is accepted. The
// path is made absolute so that the file names published in ready.json work from any working
// directory.
std::string prepareStateDir(const std::string& requested) {
    std::string dir = requested;
    if (dir.empty()) dir = Poco::TemporaryFile::tempName(Poco::Path::temp()) + "-kestrova-sim";
    Poco::File(dir).createDirectories();
    return Poco::Path(dir).absolute().toString(Poco::Path::PATH_UNIX);
}

Scenario loadScenario(const std::string& file) {
    if (file.empty()) return Scenario();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::invalid_argument("cannot read the scenario file " + file);
    std::ostringstream text;
    text << in.rdbuf();
    return Scenario::parse(text.str());
}

Poco::Net::Context::Ptr serverContext(const CertificateFiles& files) {
    Poco::Net::Context::Params params;
    params.privateKeyFile = files.serverKey;
    params.certificateFile = files.serverCert;
    // Clients are not asked for a certificate; they identify themselves through the HTTP requests.
    params.verificationMode = Poco::Net::Context::VERIFY_NONE;
    params.loadDefaultCAs = false;
    params.cipherList = "HIGH:!aNULL:!MD5:!RC4";
    Poco::Net::Context::Ptr context = new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, params);
    context->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    // Large uploads: let OpenSSL pull many records per read() instead of two reads per record.
    SSL_CTX_set_read_ahead(context->sslContext(), 1);
    // A TLS record carries at most 16 KB, so 256 KB holds about fifteen full ones.
    SSL_CTX_set_default_read_buffer_len(context->sslContext(), 256 * 1024);
    return context;
}

// Written under another name and renamed, so a reader never sees half a file.
void writeReadyFile(const std::string& stateDir, int port, const std::string& caFile,
                    const std::string& baseUrl) {
    Poco::JSON::Object ready(Poco::JSON_PRESERVE_KEY_ORDER);
    ready.set("port", port);
    ready.set("caFile", caFile);
    ready.set("pid", static_cast<int>(::getpid()));
    ready.set("baseUrl", baseUrl);
    const std::string partial = stateDir + "/ready.json.partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        ready.stringify(out);
        out << '\n';
    }
    // The block above has closed the stream, so the content is written out before the rename. Both
    // names lie in one folder, which keeps the rename on one file system.
    Poco::File(partial).renameTo(stateDir + "/ready.json");
}

// sigtimedwait picks up signals that are blocked and pending; unblocked, they would take their
// default action and end the process before the cleanup in runSimulator.
void waitForStop(int lifetimeSeconds) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    const std::time_t deadline = std::time(nullptr) + lifetimeSeconds;
    while (true) {
        const std::time_t now = std::time(nullptr);
        if (now >= deadline) return;
        // Computed anew in each round, so an interruption does not prolong the lifetime: of 900
        // seconds, 800 are left after 100.
        timespec timeout{deadline - now, 0};
        const int signal = sigtimedwait(&stopSignals, nullptr, &timeout);
        if (signal > 0) return;
        // EAGAIN means the timeout ran out and EINTR that another signal was handled; both go back
        // to the clock test. Any other error would repeat at once, so it ends the wait.
        if (signal < 0 && errno != EINTR && errno != EAGAIN) return;
    }
}

}  // namespace

int runSimulator(const SimulatorOptions& options) {
    const std::string stateDir = prepareStateDir(options.stateDir);
    const CertificateFiles certificates = createTestCertificates(stateDir, options.certificate);
    Scenario scenario = loadScenario(options.scenarioFile);

    Poco::Net::initializeSSL();
    Poco::Net::SecureServerSocket socket(
        Poco::Net::SocketAddress("127.0.0.1", static_cast<Poco::UInt16>(options.port)), 64,
        serverContext(certificates));
    // Read back from the socket, because with port 0 the system has chosen the number.
    const int port = socket.address().port();
    const std::string baseUrl = "https://localhost:" + std::to_string(port);

    Journal journal(stateDir + "/journal.jsonl");
    // Keeps a reference to journal, and the handlers use state, so both are declared before the
    // server and outlive it.
    SimulatorState state(baseUrl, journal, std::move(scenario));

    Poco::Net::HTTPServerParams::Ptr params = new Poco::Net::HTTPServerParams;
    params->setMaxThreads(48);
    params->setMaxQueued(128);
    params->setTimeout(Poco::Timespan(30, 0));
    params->setKeepAlive(true);
    params->setServerName("kestrova-sim");
    Poco::ThreadPool threads(4, 48);
    Poco::Net::HTTPServer server(new RequestRouter(state), threads, socket, params);
    server.start();
    writeReadyFile(stateDir, port, certificates.caFile, baseUrl);
    std::cout << "kestrova-sim listening on " << baseUrl << " (state in " << stateDir << ")" << std::endl;

    waitForStop(options.lifetimeSeconds);
    // Must come before the join: it wakes handlers waiting in sleepFor, which would otherwise hold
    // up joinAll for their whole delay.
    state.shutDown();
    server.stopAll(true);
    threads.joinAll();
    Poco::File(stateDir + "/ready.json").remove();
    Poco::Net::uninitializeSSL();
    return 0;
}

}  // namespace kestrova_sim
