#include "client/HostConfig.h"

#include "client/JsonMembers.h"
#include "client/ServiceAddress.h"

#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/StreamCopier.h>

namespace vantorel {

HostConfig readHostConfigFile(const std::string& path) {
    HostConfig config;
    std::string text;
    try {
        Poco::FileInputStream file(path);
        Poco::StreamCopier::copyToString(file, text);
        if (file.bad()) return config;
    } catch (const Poco::Exception&) {
        return config;
    }
    Poco::JSON::Object::Ptr root;
    try {
        root = json::parseObject(text);
    } catch (const Poco::Exception& error) {
        config.file = HostConfig::File::NotAnObject;
        config.problem = error.displayText();
        return config;
    }
    config.file = HostConfig::File::Read;
    if (root->has("hostAddress") && root->get("hostAddress").isString())
        config.hostAddress = withoutTrailingSlash(json::readText(root, "hostAddress"));
    try {
        config.accountEnv = json::readInt32(root, "accountEnv");
    } catch (const Poco::Exception&) {
        // Missing, null or not a number: the caller decides what that means.
    }
    return config;
}

}  // namespace vantorel
