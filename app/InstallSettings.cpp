#include "client/InstallSettings.h"

#include "client/JsonMembers.h"
#include "client/ServiceAddress.h"

#include <Poco/Exception.h>
#include <Poco/FileStream.h>
#include <Poco/JSON/Parser.h>

namespace vantorel {

namespace {

// A missing member is named in the error; its value never is (secrets live here).
std::string requiredText(const Poco::JSON::Object::Ptr& object, const std::string& name,
                         const std::string& where) {
    if (object.isNull() || !object->has(name) || !object->get(name).isString())
        throw Poco::DataFormatException("install.json: missing text member", where + name);
    return json::readText(object, name);
}

// Addresses are used only over https, so any other scheme is refused here, before any traffic.
std::string requiredAddress(const Poco::JSON::Object::Ptr& object, const std::string& name,
                            const std::string& where) {
    std::string address = requiredText(object, name, where);
    if (!isHttpsAddress(address))
        throw Poco::DataFormatException("install.json: not an https:// address", where + name);
    return withoutTrailingSlash(address);
}

Poco::JSON::Object::Ptr requiredObject(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    Poco::JSON::Object::Ptr member = json::readObject(object, name);
    if (member.isNull()) throw Poco::DataFormatException("install.json: missing object member", name);
    return member;
}

AccountEnvironmentSettings readEnvironment(const Poco::JSON::Object::Ptr& root,
                                           const std::string& environment) {
    AccountEnvironmentSettings settings;
    settings.tokenUrl =
        requiredAddress(requiredObject(root, "accountTokenUrls"), environment, "accountTokenUrls.");
    Poco::JSON::Object::Ptr credentials = requiredObject(requiredObject(root, "appCredentials"), environment);
    std::string where = "appCredentials." + environment + ".";
    settings.appKey = requiredText(credentials, "key", where);
    settings.appSecret = requiredText(credentials, "secret", where);
    return settings;
}

}  // namespace

InstallSettings InstallSettings::load(const std::string& path) {
    Poco::FileInputStream file(path);
    Poco::JSON::Parser parser;
    Poco::Dynamic::Var document = parser.parse(file);
    if (document.type() != typeid(Poco::JSON::Object::Ptr))
        throw Poco::DataFormatException("install.json: top level is not an object", path);
    Poco::JSON::Object::Ptr root = document.extract<Poco::JSON::Object::Ptr>();

    InstallSettings settings;
    settings.renderServiceAddress = requiredAddress(root, "renderServiceAddress", "");
    settings.fileServiceAddress = requiredAddress(root, "fileServiceAddress", "");
    settings.apiServiceAddress = requiredAddress(root, "apiServiceAddress", "");
    settings.production = readEnvironment(root, "production");
    settings.test = readEnvironment(root, "test");
    return settings;
}

}  // namespace vantorel
