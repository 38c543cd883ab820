/*
 * Turns the text of a JSON answer into a Poco object and reads single members of it with Poco's
 * own conversions. Parsing comes first, and the readers then work on the object it returns. They
 * fetch through one helper, so a null object fails the same way for text, integers and nested
 * objects. Failures leave as Poco exceptions.
 */
#include "client/JsonMembers.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Parser.h>

#include "client/JsonSyntax.h"

#include <optional>

namespace vantorel::json {

namespace {

// An absent member gives the empty value, whose conversion throws "Can not convert empty value.".
Poco::Dynamic::Var member(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    // readObject() gives a null pointer for a missing nested object, so a chained read arrives
    // here; the exception carries the name of the member that was wanted.
    if (object.isNull()) throw Poco::NullPointerException("no object", name);
    return object->get(name);
}

}  // namespace

Poco::JSON::Object::Ptr parseObject(const std::string& text) {
    Poco::JSON::Parser parser;
    Poco::Dynamic::Var document;
    try {
        document = parser.parse(text);
    } catch (const Poco::Exception& error) {
        // Said in words: an answer that stops early was cut off; otherwise where it breaks.
        const std::optional<JsonSyntaxError> syntax = findJsonSyntaxError(text);
        // The syntax checker and Poco's parser are separate readers; when the checker finds
        // nothing to object to, Poco's message is the only explanation left.
        if (!syntax) throw Poco::DataFormatException("not valid JSON: " + error.message());
        if (syntax->endsEarly) throw Poco::DataFormatException("the answer was cut off: its JSON ends early");
        throw Poco::DataFormatException("not valid JSON: " + syntax->problem + " (line " +
                                        std::to_string(syntax->line) + ", column " +
                                        std::to_string(syntax->column) + ")");
    }
    // An array such as [1] parses well but holds another type, and extract() would then throw a
    // cast error that says nothing about the answer.
    if (document.type() != typeid(Poco::JSON::Object::Ptr))
        throw Poco::DataFormatException("the top level is not a JSON object");
    return document.extract<Poco::JSON::Object::Ptr>();
}

std::string readText(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    return member(object, name).convert<std::string>();
}

std::int32_t readInt32(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    // Poco checks the range while converting: 3000000000 throws here instead of wrapping, but fits
    // readInt64().
    return member(object, name).convert<Poco::Int32>();
}

std::int64_t readInt64(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    return member(object, name).convert<Poco::Int64>();
}

Poco::JSON::Object::Ptr readObject(const Poco::JSON::Object::Ptr& object, const std::string& name) {
    Poco::Dynamic::Var value = member(object, name);
    // An absent or null member is an empty value whose type matches nothing, so it takes this exit
    // too.
    if (value.type() != typeid(Poco::JSON::Object::Ptr)) return {};
    return value.extract<Poco::JSON::Object::Ptr>();
}

}  // namespace vantorel::json
