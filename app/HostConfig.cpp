/*
 * Builds a run's service address and account environment by laying config.json over the caller's
 * defaults. When no file is found, it can't be opened or it isn't a JSON object, the problem is
 * logged and the defaults are returned as they came. Once parsed, the two members are judged
 * separately, so a bad one doesn't spoil the other. Only an unusable address fails the call.
 */
#include "app/HostConfig.h"

#include "app/SettingsDocument.h"
#include "app/SettingsFiles.h"
#include "client/JsonMembers.h"
#include "client/ServiceAddress.h"
#include "platform/ExecutablePath.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Logger.h>

#include <optional>

namespace vantorel {

namespace {

bool canOpen(const std::string& path) {
    try {
        // The order matters: canRead and isFile throw for a missing path, so exists has to come
        // first. A file that vanishes between the checks ends in the catch.
        return Poco::File(path).exists() && Poco::File(path).canRead() && Poco::File(path).isFile();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// The account environment: a number, or text holding a decimal number.
std::optional<int> accountEnvironment(const Poco::JSON::Object::Ptr& root, const std::string& path,
                                      Poco::Logger& logger) {
    // has() is also true for a JSON null, so the isEmpty test makes null count as missing.
    if (!root->has("accountEnv") || root->get("accountEnv").isEmpty()) {
        logger.error("%s message= no \"accountEnv\"; using 0 (production)", path);
        return std::nullopt;
    }
    const Poco::Dynamic::Var value = root->get("accountEnv");
    // Turns away objects and arrays before the conversion, so the log can name the type found.
    if (!value.isNumeric() && !value.isString()) {
        logger.error("%s message= \"accountEnv\" must be a number, not %s; using 0 (production)", path,
                     jsonTypeName(value));
        return std::nullopt;
    }
    try {
        return json::readInt32(root, "accountEnv");
    } catch (const Poco::Exception&) {
        logger.error("%s message= \"accountEnv\" is not a whole number; using 0 (production)", path);
        return std::nullopt;
    }
}

}  // namespace

Result<HostConfig> readHostConfig(const std::string& defaultAddress, int defaultAccountEnv) {
    Poco::Logger& logger = Poco::Logger::get("readHostConfig");
    HostConfig config{defaultAddress, defaultAccountEnv};
    const std::optional<std::string> found = findSettingsFile("config.json");
    // With no file found, this path serves only to give the log line a place to name.
    const std::string path = found.value_or(platform::executableFolder() + "config.json");
    if (!found || !canOpen(path)) {
        logger.error("%s message= can't open", path);
        return config;
    }
    const Result<Poco::JSON::Object::Ptr> document = readSettingsObject(path);
    if (!document.succeeded()) {
        logger.error("%s; using the installed settings", document.status().message);
        return config;
    }
    const Poco::JSON::Object::Ptr& root = *document;
    logger.information("host configuration: %s", path);
    if (!root->has("hostAddress") || root->get("hostAddress").isEmpty()) {
        logger.error("%s message= no \"hostAddress\"; using the installed render service address", path);
    } else if (!root->get("hostAddress").isString()) {
        logger.error(
            "%s message= \"hostAddress\" must be text, not %s; using the installed render service address",
            path, jsonTypeName(root->get("hostAddress")));
    } else {
        const std::string address = withoutTrailingSlash(root->getValue<std::string>("hostAddress"));
        if (const Status usable = checkAddress(address); !usable.succeeded()) {
            logger.error("%s message= \"hostAddress\" %s; nothing is sent to it", path, usable.message);
            return Status::failure(Status::SettingInvalid, "\"hostAddress\" " + usable.message);
        }
        config.hostAddress = address;
    }
    // Falls back to 0, not to defaultAccountEnv: with a default of 1, a file without "accountEnv"
    // gives 0, while an absent file leaves 1.
    config.accountEnv = accountEnvironment(root, path, logger).value_or(0);
    return config;
}

}  // namespace vantorel
