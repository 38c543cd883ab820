#include "app/InstallSettings.h"

#include "app/SettingsDocument.h"
#include "client/ServiceAddress.h"
#include "vrk/util/StringUtil.h"

#include <Poco/String.h>
#include <Poco/URI.h>

#include <vector>

namespace vantorel {

namespace {

// Reads the members of one file, collecting the ones that still hold template placeholders.
class InstallFileReader {
  public:
    explicit InstallFileReader(std::string path)
        : path(std::move(path)), root(readSettingsObject(this->path)) {}

    InstallSettings read() {
        InstallSettings settings;
        settings.renderServiceAddress = address(root, "renderServiceAddress", "");
        settings.fileServiceAddress = address(root, "fileServiceAddress", "");
        settings.apiServiceAddress = address(root, "apiServiceAddress", "");
        settings.production = environment("production");
        settings.test = environment("test");
        if (!placeholders.empty()) {
            std::string names;
            for (const std::string& name : placeholders) names += (names.empty() ? "" : ", ") + name;
            throw SettingsFileError(
                path + " still holds the installed template's placeholders (" + names +
                "); fill it in with your installation's service addresses and application "
                "keys and secrets");
        }
        return settings;
    }

  private:
    [[noreturn]] void fail(const std::string& member, const std::string& problem) const {
        throw SettingsFileError(path + ": \"" + member + "\" " + problem);
    }

    Poco::JSON::Object::Ptr object(const Poco::JSON::Object::Ptr& parent, const std::string& name,
                                   const std::string& where) {
        if (!parent->has(name)) fail(where + name, "is missing (an object is expected)");
        const Poco::Dynamic::Var value = parent->get(name);
        if (value.type() != typeid(Poco::JSON::Object::Ptr))
            fail(where + name, "must be an object, not " + jsonTypeName(value));
        return value.extract<Poco::JSON::Object::Ptr>();
    }

    std::string text(const Poco::JSON::Object::Ptr& parent, const std::string& name,
                     const std::string& where) {
        if (!parent->has(name)) fail(where + name, "is missing (text is expected)");
        const Poco::Dynamic::Var value = parent->get(name);
        if (value.isEmpty() || !value.isString())
            fail(where + name, "must be text, not " + jsonTypeName(value));
        std::string content = value.extract<std::string>();
        if (content.find("REPLACE_WITH") != std::string::npos) placeholders.push_back(where + name);
        return content;
    }

    // Addresses are used only over https, so any other is refused here, before any traffic.
    std::string address(const Poco::JSON::Object::Ptr& parent, const std::string& name,
                        const std::string& where) {
        std::string value = withoutTrailingSlash(text(parent, name, where));
        if (const std::string problem = addressProblem(value); !problem.empty()) fail(where + name, problem);
        if (isReservedInvalidHost(value)) placeholders.push_back(where + name);
        return value;
    }

    static bool isReservedInvalidHost(const std::string& address) {
        try {
            const std::string host = Poco::toLower(Poco::URI(address).getHost());
            return host == "invalid" || vrk::StringUtil::endsWith(host, ".invalid", false);
        } catch (const Poco::Exception&) {
            return false;
        }
    }

    AccountEnvironmentSettings environment(const std::string& name) {
        AccountEnvironmentSettings settings;
        settings.tokenUrl = address(object(root, "accountTokenUrls", ""), name, "accountTokenUrls.");
        const std::string where = "appCredentials." + name + ".";
        const Poco::JSON::Object::Ptr credentials =
            object(object(root, "appCredentials", ""), name, "appCredentials.");
        settings.appKey = text(credentials, "key", where);
        settings.appSecret = text(credentials, "secret", where);
        return settings;
    }

    std::string path;
    Poco::JSON::Object::Ptr root;
    std::vector<std::string> placeholders;
};

}  // namespace

InstallSettings InstallSettings::load(const std::string& path) { return InstallFileReader(path).read(); }

}  // namespace vantorel
