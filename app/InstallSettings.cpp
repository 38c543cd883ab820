/*
 * Turns install.json into checked settings, or into one status saying what is wrong. load parses
 * the file and hands the root object to a reader, whose helpers fetch each member by its dotted
 * name. A missing, mistyped or unusable member throws at once, so only the first such fault is
 * reported. Template placeholders are instead gathered while reading goes on and reported together
 * at the end. load turns the reader's exception into a SettingInvalid status.
 */
#include "app/InstallSettings.h"

#include "app/SettingsDocument.h"
#include "client/ServiceAddress.h"
#include "vrk/util/StringUtil.h"

#include <Poco/String.h>
#include <Poco/URI.h>

#include <vector>

namespace vantorel {

namespace {

// What is wrong with the file, thrown only inside the reader below (from deep in the members'
// checks) and turned into a status by InstallSettings::load.
struct InstallFileProblem {
    // Already the complete text for the user, file path included; load passes it on unchanged.
    std::string message;
};

// Reads the members of one file, collecting the ones that still hold template placeholders.
class InstallFileReader {
  public:
    InstallFileReader(std::string path, Poco::JSON::Object::Ptr root)
        : path(std::move(path)), root(std::move(root)) {}

    InstallSettings read() {
        InstallSettings settings;
        settings.renderServiceAddress = address(root, "renderServiceAddress", "");
        settings.fileServiceAddress = address(root, "fileServiceAddress", "");
        settings.apiServiceAddress = address(root, "apiServiceAddress", "");
        settings.production = environment("production");
        settings.test = environment("test");
        // Checked only after the last member is read, so that one message lists all the names, for
        // example "appCredentials.test.key, appCredentials.test.secret".
        if (!placeholders.empty()) {
            std::string names;
            for (const std::string& name : placeholders) names += (names.empty() ? "" : ", ") + name;
            throw InstallFileProblem{
                path + " still holds the installed template's placeholders (" + names +
                "); fill it in with your installation's service addresses and application "
                "keys and secrets"};
        }
        return settings;
    }

  private:
    // Never returns, so the helpers below can use the value after their checks without an else
    // branch. The message quotes the member's name and not its value, which may be a secret.
    [[noreturn]] void fail(const std::string& member, const std::string& problem) const {
        throw InstallFileProblem{path + ": \"" + member + "\" " + problem};
    }

    // `where` is the dotted prefix of the parent and is used only in messages; the lookup itself
    // uses `name`.
    Poco::JSON::Object::Ptr object(const Poco::JSON::Object::Ptr& parent, const std::string& name,
                                   const std::string& where) {
        if (!parent->has(name)) fail(where + name, "is missing (an object is expected)");
        const Poco::Dynamic::Var value = parent->get(name);
        // extract throws a Poco exception on any other type, which load doesn't catch, so the type
        // is settled first. A JSON null also ends here.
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
        // Noted rather than thrown, so the remaining members are still read. Empty text passes
        // this function.
        if (content.find("REPLACE_WITH") != std::string::npos) placeholders.push_back(where + name);
        return content;
    }

    // Addresses are used only over https, so any other is refused here, before any traffic.
    std::string address(const Poco::JSON::Object::Ptr& parent, const std::string& name,
                        const std::string& where) {
        std::string value = withoutTrailingSlash(text(parent, name, where));
        if (const Status usable = checkAddress(value); !usable.succeeded())
            fail(where + name, usable.message);
        // Reached only by an address that passed checkAddress; a malformed one has already been
        // reported as a fault of its own.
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

    // `name` is the key in both groups: "test" reads accountTokenUrls.test, then
    // appCredentials.test.key and appCredentials.test.secret.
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

Result<InstallSettings> InstallSettings::load(const std::string& path) {
    const Result<Poco::JSON::Object::Ptr> root = readSettingsObject(path);
    // A file that can't be read or parsed keeps the status readSettingsObject gave it.
    if (!root.succeeded()) return root.status();
    try {
        return InstallFileReader(path, *root).read();
    } catch (const InstallFileProblem& problem) {
        return Status::failure(Status::SettingInvalid, problem.message);
    }
}

}  // namespace vantorel
