#include "app/ConfigSource.h"

#include "platform/FileProbe.h"
#include "platform/PrivateFiles.h"

namespace vantorel {
namespace {

// The text of a settings file, or the problem with it.
ConfigText readConfigFile(const std::string& path, const std::string& origin) {
    ConfigText result;
    result.origin = origin + " @FILE";
    if (path.empty()) {
        result.problem = "the value of " + origin + " names no file after \"@\"; nothing is sent";
        return result;
    }
    const platform::SmallFileText file = platform::readSmallFile(path, configFileLimit);
    if (!file.read) {
        result.problem = "the settings file " + path + " of " + origin + " " + file.reason + "; nothing is sent";
        return result;
    }
    // Checked once read, so what was read is what was checked: a file swapped in between fails here.
    if (const Status privacy = platform::checkFileIsPrivate(path); !privacy.succeeded()) {
        result.problem = "the settings file " + path + " of " + origin + " is not private: " + privacy.message +
                         "; it may hold a password, so it is not used and nothing is sent";
        return result;
    }
    std::string text = file.text;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    result.text = std::move(text);
    return result;
}

ConfigText fromValue(const std::string& value, const std::string& origin) {
    if (!value.empty() && value.front() == '@') return readConfigFile(value.substr(1), origin);
    return {value, origin, {}};
}

}  // namespace

ConfigText readConfigText(const std::string& optionValue, const std::optional<std::string>& environment) {
    if (!optionValue.empty()) return fromValue(optionValue, "-config");
    if (environment && !environment->empty()) return fromValue(*environment, configVariable);
    return {};
}

}  // namespace vantorel
