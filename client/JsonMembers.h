#ifndef VANTOREL_CLIENT_JSONMEMBERS_H
#define VANTOREL_CLIENT_JSONMEMBERS_H

// The one place where the client reads members of JSON answers, with the same rules in every
// operation:
// - text: a string member, or the decimal text of a number;
// - integer: a number, or a string that holds a decimal number;
// - an absent or null member read as text or integer throws ("Can not convert empty value."),
//   text that is no number read as an integer throws too;
// - an object member that is absent or not an object gives a null pointer ("no object"), and
//   reading a member of it throws.

#include <Poco/JSON/Object.h>

#include <cstdint>
#include <string>

namespace vantorel::json {

// Parses text as one JSON document whose top level must be an object; throws otherwise.
Poco::JSON::Object::Ptr parseObject(const std::string& text);

std::string readText(const Poco::JSON::Object::Ptr& object, const std::string& name);
std::int32_t readInt32(const Poco::JSON::Object::Ptr& object, const std::string& name);
std::int64_t readInt64(const Poco::JSON::Object::Ptr& object, const std::string& name);
Poco::JSON::Object::Ptr readObject(const Poco::JSON::Object::Ptr& object, const std::string& name);

}  // namespace vantorel::json

#endif  // VANTOREL_CLIENT_JSONMEMBERS_H
