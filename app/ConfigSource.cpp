#include "app/ConfigSource.h"

#include "platform/FileProbe.h"
#include "platform/PrivateFiles.h"

namespace vantorel {
namespace {

Status problem(std::string line) { return Status::failure(Status::SettingInvalid, std::move(line)); }

// The text of a settings file, or the problem with it.
Result<ConfigText> readConfigFile(const std::string& path, const std::string& origin) {
    if (path.empty())
        return problem("the value of " + origin + " names no file after \"@\"; nothing is sent");
    const Result<std::string> file = platform::readSmallFile(path, configFileLimit);
    if (!file.succeeded())
        return problem("the settings file " + path + " of " + origin + " " + file.status().message +
                       "; nothing is sent");
    // Checked once read, so what was read is what was checked: a file swapped in between fails here.
    if (const Status privacy = platform::checkFileIsPrivate(path); !privacy.succeeded())
        return problem("the settings file " + path + " of " + origin + " is not private: " + privacy.message +
                       "; it may hold a password, so it is not used and nothing is sent");
    std::string text = *file;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return ConfigText{std::move(text), origin + " @FILE"};
}

Result<ConfigText> fromValue(const std::string& value, const std::string& origin) {
    if (!value.empty() && value.front() == '@') return readConfigFile(value.substr(1), origin);
    return ConfigText{value, origin};
}

}  // namespace

Result<ConfigText> readConfigText(const std::string& optionValue,
                                  const std::optional<std::string>& environment) {
    if (!optionValue.empty()) return fromValue(optionValue, "-config");
    if (environment && !environment->empty()) return fromValue(*environment, configVariable);
    return ConfigText{};
}

}  // namespace vantorel
