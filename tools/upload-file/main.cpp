// upload-file: uploads one file through KestrovaClient, in "api" or "oss" mode, to a service whose
// every address is BASE (the local simulator), under the file's own name, with its progress reported
// to the service as the uploader does (the client's own reports and connections opened ahead).
// The server certificate is trusted the usual way (system store, or SSL_CERT_FILE); the proxy
// variables are honoured. Prints the upload call's own duration on standard error. Exit code: the exit code
// the upload's outcome gives (100 on success), 2 on bad usage, 105 when the service token cannot be obtained.
//
//   upload-file BASE api|oss FILE [USER_TOKEN]

#include "app/ExitCode.h"
#include "client/KestrovaClient.h"
#include "client/UploadConversation.h"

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
    using Mode = vantorel::UploadConversation::UploadMode;
    vantorel::UploadConversation calls(client, mode == "api" ? Mode::Direct : Mode::ObjectStorage, base);
    // As the uploader does, the upload's first connection opens while the call before it is made.
    calls.openUploadConnectionEarly();
    if (!calls.getServiceToken(userToken).succeeded()) return vantorel::ExitCode::AuthenticationFailed;

    // Counts the progress calls.
    struct Counter : vantorel::UploadObserver {
        std::uint64_t calls = 0;
        void transferStarted(std::uint64_t) override {}
        void progress(std::uint64_t, std::uint64_t) override { ++calls; }
    } counter;
    std::string fileId;
    const auto start = std::chrono::steady_clock::now();
    const vantorel::CallOutcome outcome =
        calls.upload("57", file, Poco::Path(file).getFileName(), counter, fileId);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const int code = vantorel::exitCodeForUpload(outcome);
    std::cerr << "status " << code << ", file id " << fileId << ", " << counter.calls << " progress calls\n";
    std::cerr << "upload call seconds " << took.count() << "\n";
    return code;
}
