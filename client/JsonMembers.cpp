#include "client/JsonMembers.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Parser.h>

namespace vantorel::json {

namespace {

// An absent member gives the empty value, whose conversion throws "Can not convert empty value.".
Poco::Dynamic::Var member(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    if (object.isNull()) throw Poco::NullPointerException("no object", name);
    return object->get(name);
}

}  // namespace

Poco::JSON::Object::Ptr parseObject(const std::string& text) {
    Poco::JSON::Parser parser;
    Poco::Dynamic::Var document = parser.parse(text);
    return document.extract<Poco::JSON::Object::Ptr>();
}

std::string readText(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    return member(object, name).convert<std::string>();
}

std::int32_t readInt32(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    return member(object, name).convert<Poco::Int32>();
}

std::int64_t readInt64(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    return member(object, name).convert<Poco::Int64>();
}

Poco::JSON::Object::Ptr readObject(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    Poco::Dynamic::Var value = member(object, name);
    if (value.type() != typeid(Poco::JSON::Object::Ptr)) return {};
    return value.extract<Poco::JSON::Object::Ptr>();
}

}  // namespace vantorel::json
