// upload-file: uploads one file through KestrovaClient, in "api" or "oss" mode, to a service whose
// every address is BASE (the local simulator). The server certificate is trusted the usual way
// (system store, or SSL_CERT_FILE). Exit code: the upload's Status (100 on success), 2 on bad usage,
// 105 when the service token cannot be obtained.
//
//   upload-file BASE api|oss FILE [USER_TOKEN]

#include "client/KestrovaClient.h"
#include "client/ServiceEndpoints.h"

#include <Poco/AutoPtr.h>
#include <Poco/ConsoleChannel.h>
#include <Poco/Logger.h>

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

    vantorel::InstallSettings install;
    install.renderServiceAddress = install.fileServiceAddress = install.apiServiceAddress = base;
    vantorel::KestrovaClient client(install);
    if (!client.getKVXToken(vantorel::serviceTokenUrl(base, userToken), userToken))
        return vantorel::KestrovaClient::AuthenticationFailed;

    std::uint64_t reports = 0;
    client.setProgressCallback([&reports](std::uint64_t, std::uint64_t) { ++reports; });
    std::string fileId;
    vantorel::KestrovaClient::Status status =
        mode == "api" ? client.uploadScene(file, fileId) : client.uploadSceneToOSS(file, fileId);
    std::cerr << "status " << status << ", file id " << fileId << ", " << reports << " progress calls\n";
    return status;
}
