// upload-file: uploads one file through KestrovaClient, in "api" or "oss" mode, to a service whose
// every address is BASE (the local simulator), under the file's own name, with its progress reported
// to the service as the uploader does (from a worker, every report made before the answer is read,
// connections opened ahead for the upload and the reports).
// The server certificate is trusted the usual way (system store, or SSL_CERT_FILE); the proxy
// variables are honoured. Prints the upload call's own duration on standard error. Exit code: the exit code
// the upload's outcome gives (100 on success), 2 on bad usage, 105 when the service token cannot be obtained.
//
//   upload-file BASE api|oss FILE [USER_TOKEN]

#include "app/ExitCode.h"
#include "app/ProgressReporter.h"
#include "app/UploadProgress.h"
#include "client/KestrovaClient.h"
#include "client/ServiceEndpoints.h"

#include <Poco/AutoPtr.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/Logger.h>
#include <Poco/Path.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 4 || (std::string(argv[2]) != "api" && std::string(argv[2]) != "oss")) {
        std::cerr << "usage: upload-file BASE api|oss FILE [USER_TOKEN]\n";
        return 2;
    }
    const std::string base = argv[1];
    const std::string mode = argv[2];
    const std::string file = argv[3];
    const std::string userToken = argc > 4 ? argv[4] : "sim-user-token";
    Poco::Logger::root().setChannel(new Poco::ConsoleChannel(std::clog));

    const vantorel::Result<vantorel::ProxySettings> proxy = vantorel::currentProxySettings();
    if (!proxy.succeeded()) {
        std::cerr << "can't use the proxy setting: " << proxy.status().message << "\n";
        return vantorel::exitCodeFor(proxy.status());
    }
    vantorel::KestrovaClient client({base, base, *proxy});
    // As the uploader does, the upload's first connection opens while the call before it is made.
    client.openConnectionEarly(mode == "api" ? vantorel::ServiceClient::NextCall::DirectUpload
                                             : vantorel::ServiceClient::NextCall::UploadPolicy);
    if (!client.getKVXToken(vantorel::serviceTokenUrl(base, userToken), userToken).succeeded())
        return vantorel::ExitCode::AuthenticationFailed;

    std::uint64_t calls = 0;
    std::uint64_t lastReportedStep = 0;
    vantorel::ProgressReporter reporter(
        [&client](int percentage) { vantorel::makeProgressReport(client, "57", percentage); });
    client.setTransferStartCallback(
        [&client](std::uint64_t) { vantorel::openFirstReportConnections(client); });
    client.setProgressCallback([&](std::uint64_t sent, std::uint64_t total) {
        ++calls;
        const int percentage = vantorel::progressToReport(sent, total, lastReportedStep);
        if (percentage >= 0) reporter.add(percentage);
    });
    client.setBodySentCallback([&reporter] { reporter.waitUntilMade(); });
    const std::string name = Poco::Path(file).getFileName();
    std::string fileId;
    const auto start = std::chrono::steady_clock::now();
    const vantorel::CallOutcome outcome =
        mode == "api" ? client.uploadScene(file, name, fileId) : client.uploadSceneToOSS(file, name, fileId);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const int code = vantorel::exitCodeForUpload(outcome);
    std::cerr << "status " << code << ", file id " << fileId << ", " << calls << " progress calls\n";
    std::cerr << "upload call seconds " << took.count() << "\n";
    return code;
}
