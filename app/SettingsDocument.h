#ifndef VANTOREL_APP_SETTINGSDOCUMENT_H
#define VANTOREL_APP_SETTINGSDOCUMENT_H
// Reading the uploader's JSON settings files (install.json, config.json) so that every problem is
// said in the user's terms: the file, and where and what is wrong.

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Object.h>

#include <string>

#include "platform/Result.h"

namespace vantorel {

// The JSON object a settings file holds. A UTF-8 byte-order mark at its start is skipped. A
// SettingInvalid status when the file cannot be read, is saved as UTF-16 or UTF-32 (the message says
// to save it as UTF-8), is not JSON (the message gives the line, the column and the problem) or
// holds something other than an object; the message names the file and says what is wrong, never a
// value from it (which may be a secret).
Result<Poco::JSON::Object::Ptr> readSettingsObject(const std::string& path);

// What kind of JSON value `value` is, for messages: "text", "a number", "true or false", "an
// object", "an array" or "null".
std::string jsonTypeName(const Poco::Dynamic::Var& value);

}  // namespace vantorel

#endif  // VANTOREL_APP_SETTINGSDOCUMENT_H
