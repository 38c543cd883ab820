#include "client/KestrovaClient.h"

#include "client/JsonMembers.h"
#include "client/TlsClientSetup.h"
#include "platform/ExecutablePath.h"

#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/Logger.h>
#include <Poco/StreamCopier.h>

namespace vantorel {

namespace {

InstallSettings installSettingsOrEmpty() {
    try {
        return InstallSettings::load(InstallSettings::defaultPath());
    } catch (const Poco::Exception&) {
        return {};
    }
}

struct HostConfig {
    std::string hostAddress;
    int accountEnv = 0;
};

HostConfig readHostConfigFile(const std::string& path) {
    Poco::FileInputStream file(path);
    std::string text;
    Poco::StreamCopier::copyToString(file, text);
    Poco::JSON::Object::Ptr root = json::parseObject(text);
    HostConfig config;
    config.hostAddress = json::readText(root, "hostAddress");
    config.accountEnv = json::readInt32(root, "accountEnv");
    return config;
}

}  // namespace

KestrovaClient::KestrovaClient() : KestrovaClient(installSettingsOrEmpty()) {}

KestrovaClient::KestrovaClient(const InstallSettings& install) {
    setUpClientTls();
    fileBaseUrl = install.fileServiceAddress;
    renderBaseUrl = install.apiServiceAddress;
    defaultRenderServiceAddress = install.renderServiceAddress;
}

KestrovaClient::~KestrovaClient() { shutDownClientTls(); }

void KestrovaClient::readHostConfig(std::string& hostAddress, int& accountEnv) {
    hostAddress = defaultRenderServiceAddress;
    std::string path = platform::executableFolder() + "config.json";
    try {
        HostConfig config = readHostConfigFile(path);
        hostAddress = config.hostAddress;
        accountEnv = config.accountEnv;
    } catch (const Poco::Exception&) {
        // A file that opens but does not hold the two members is treated like a missing one.
        Poco::Logger::get("readHostConfig").error("%s message= can't open", path);
    }
}

void KestrovaClient::setProgressCallback(ProgressCallback callback) {
    progressCallback = std::move(callback);
}

}  // namespace vantorel
