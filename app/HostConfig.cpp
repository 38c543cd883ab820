/*
 * Reads the service address and the account environment from config.json, with a fallback for
 * nearly every problem. A missing or unreadable file, or an absent or wrongly typed member, is
 * logged and the run goes on with the default. Only an address that is present as text but fails
 * its check makes readHostConfig return false.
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
        // The order matters: the later questions are asked only of a path that exists, as Poco
        // throws for a missing one.
        return Poco::File(path).exists() && Poco::File(path).canRead() && Poco::File(path).isFile();
    } catch (const Poco::Exception&) {
        return false;
    }
}

// The account environment: a number, or text holding a decimal number.
std::optional<int> accountEnvironment(const Poco::JSON::Object::Ptr& root, const std::string& path,
                                      Poco::Logger& logger) {
    // A member set to null is present but empty, so it is treated like an absent one.
    if (!root->has("accountEnv") || root->get("accountEnv").isEmpty()) {
        logger.error("%s message= no \"accountEnv\"; using 0 (production)", path);
        return std::nullopt;
    }
    const Poco::Dynamic::Var value = root->get("accountEnv");
    if (!value.isNumeric() && !value.isString()) {
        logger.error("%s message= \"accountEnv\" must be a number, not %s; using 0 (production)", path,
                     jsonTypeName(value));
        return std::nullopt;
    }
    // Text passes the type test above whatever it holds, so text that is not a number shows up
    // only here, as an exception.
    try {
        return json::readInt32(root, "accountEnv");
    } catch (const Poco::Exception&) {
        logger.error("%s message= \"accountEnv\" is not a whole number; using 0 (production)", path);
        return std::nullopt;
    }
}

}  // namespace

bool readHostConfig(const std::string& defaultAddress, std::string& hostAddress, int& accountEnv) {
    Poco::Logger& logger = Poco::Logger::get("readHostConfig");
    // Set first, so each early return leaves the default address in place. accountEnv is not
    // touched on those paths and keeps the value the caller gave it.
    hostAddress = defaultAddress;
    const std::optional<std::string> found = findSettingsFile("config.json");
    // When nothing was found, this path serves only to name a file in the log message.
    const std::string path = found.value_or(platform::executableFolder() + "config.json");
    if (!found || !canOpen(path)) {
        logger.error("%s message= can't open", path);
        return true;
    }
    Poco::JSON::Object::Ptr root;
    try {
        root = readSettingsObject(path);
    } catch (const SettingsFileError& error) {
        logger.error("%s; using the installed settings", std::string(error.what()));
        return true;
    }
    logger.information("host configuration: %s", path);
    if (!root->has("hostAddress") || root->get("hostAddress").isEmpty()) {
        logger.error("%s message= no \"hostAddress\"; using the installed render service address", path);
    } else if (!root->get("hostAddress").isString()) {
        logger.error(
            "%s message= \"hostAddress\" must be text, not %s; using the installed render service address",
            path, jsonTypeName(root->get("hostAddress")));
    } else {
        const std::string address = withoutTrailingSlash(root->getValue<std::string>("hostAddress"));
        if (const std::string problem = addressProblem(address); !problem.empty()) {
            logger.error("%s message= \"hostAddress\" %s; nothing is sent to it", path, problem);
            // Falling back to the default here would send the run to a different service than the
            // one configured, so the caller is told instead.
            return false;
        }
        hostAddress = address;
    }
    // Reached with the default address as well: a missing or mistyped hostAddress does not keep
    // accountEnv from being read.
    accountEnv = accountEnvironment(root, path, logger).value_or(0);
    return true;
}

}  // namespace vantorel
