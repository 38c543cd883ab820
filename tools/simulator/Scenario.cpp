/*
 * Turns a scenario's JSON text into a Scenario and looks up the rule that governs a given call.
 * Parsing is strict: wrong types in the checked members, out-of-range numbers and unknown member
 * names stop it with an exception, so a caller gets a complete Scenario or none. One reader per
 * top-level section fills its part of the result, using shared helpers that check the type and
 * name the offending place in the error. Members that are absent leave their targets untouched, so
 * the defaults of the Scenario types stay in force. After parsing, ruleFor() and expand() only
 * read their inputs and keep no state between calls.
 */
#include "Scenario.h"

#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace kestrova_sim {
namespace {

using Poco::JSON::Array;
using Poco::JSON::Object;

// Throws instead of returning, so callers may use a value straight after its check. With where
// "account.username" the text reads "scenario account.username: must be a string".
[[noreturn]] void refuse(const std::string& where, const std::string& what) {
    throw std::invalid_argument("scenario " + where + ": " + what);
}

// Makes a misspelt member an error; without this check the typo would be ignored and the default
// would silently apply. It looks at one level only, so each nested object needs its own call.
void onlyKnownMembers(const Object& object, const std::set<std::string>& known, const std::string& where) {
    for (const auto& member : object) {
        if (known.count(member.first) == 0) refuse(where, "unknown member \"" + member.first + "\"");
    }
}

// A null result means only that the member is absent. A member that is present but not an object,
// JSON null included, is refused, so callers can treat null as "keep the defaults".
Object::Ptr objectMember(const Object& parent, const std::string& name, const std::string& where) {
    if (!parent.has(name)) return nullptr;
    Object::Ptr object = parent.getObject(name);
    if (!object) refuse(where + "." + name, "must be an object");
    return object;
}

void readText(const Object& object, const std::string& name, std::string& target, const std::string& where) {
    if (!object.has(name)) return;
    const Poco::Dynamic::Var value = object.get(name);
    if (!value.isString()) refuse(where + "." + name, "must be a string");
    target = value.extract<std::string>();
}

// Keeps "absent" apart from "present but empty": an empty string in the JSON sets the target,
// while a missing member leaves it as it was.
void readOptionalText(const Object& object, const std::string& name, std::optional<std::string>& target,
                      const std::string& where) {
    if (!object.has(name)) return;
    // Reading into a local first means that target is not changed when readText() refuses the
    // value.
    std::string text;
    readText(object, name, text, where);
    target = text;
}

// Both bounds are inclusive, and the caller must choose them to fit Number.
template <typename Number>
void readNumber(const Object& object, const std::string& name, Number& target, const std::string& where,
                long long lowest, long long highest) {
    if (!object.has(name)) return;
    const Poco::Dynamic::Var value = object.get(name);
    // A number written with a fraction, such as 503.0, is parsed as floating point and refused
    // here.
    if (!value.isInteger()) refuse(where + "." + name, "must be an integer");
    const long long number = value.convert<long long>();
    // The range is checked in long long before the cast, so an oversized value is refused instead
    // of wrapping in a narrower Number. With bounds 100 and 599, 99 is refused and 100 is
    // accepted.
    if (number < lowest || number > highest) refuse(where + "." + name, "out of range");
    target = static_cast<Number>(number);
}

// An absent list and an empty one give the same empty result. Errors carry just the member name,
// so this suits lists at the top level of the scenario.
std::vector<std::string> textList(const Object& object, const std::string& name) {
    std::vector<std::string> texts;
    if (!object.has(name)) return texts;
    Array::Ptr array = object.getArray(name);
    if (!array) refuse(name, "must be an array of strings");
    for (std::size_t i = 0; i < array->size(); ++i) {
        if (!array->get(i).isString()) refuse(name, "must be an array of strings");
        texts.push_back(array->get(i).extract<std::string>());
    }
    return texts;
}

void readAccount(const Object& root, Scenario::Account& account) {
    Object::Ptr object = objectMember(root, "account", "");
    if (!object) return;
    onlyKnownMembers(*object, {"userToken", "username", "password", "appKey", "appSecret"}, "account");
    readText(*object, "userToken", account.userToken, "account");
    readOptionalText(*object, "username", account.username, "account");
    readOptionalText(*object, "password", account.password, "account");
    readOptionalText(*object, "appKey", account.appKey, "account");
    readOptionalText(*object, "appSecret", account.appSecret, "account");
}

void readService(const Object& root, Scenario::Service& service) {
    Object::Ptr object = objectMember(root, "service", "");
    if (!object) return;
    onlyKnownMembers(*object, {"token", "accessToken", "jobBaseUrl", "fileBaseUrl", "renderBaseUrl"},
                     "service");
    readText(*object, "token", service.token, "service");
    readText(*object, "accessToken", service.accessToken, "service");
    readText(*object, "jobBaseUrl", service.jobBaseUrl, "service");
    readText(*object, "fileBaseUrl", service.fileBaseUrl, "service");
    readText(*object, "renderBaseUrl", service.renderBaseUrl, "service");
}

void readPolicy(const Object& root, Scenario::Policy& policy) {
    Object::Ptr object = objectMember(root, "policy", "");
    if (!object) return;
    onlyKnownMembers(*object, {"host", "policy", "accessId", "signature", "callbackBody", "objectKey"},
                     "policy");
    readText(*object, "host", policy.host, "policy");
    readText(*object, "policy", policy.policy, "policy");
    readText(*object, "accessId", policy.accessId, "policy");
    readText(*object, "signature", policy.signature, "policy");
    readText(*object, "callbackBody", policy.callbackBody, "policy");
    readText(*object, "objectKey", policy.objectKey, "policy");
}

void readUploads(const Object& root, Scenario::Uploads& uploads) {
    Object::Ptr object = objectMember(root, "uploads", "");
    if (!object) return;
    onlyKnownMembers(*object, {"failFirst", "failStatus", "resetFirst", "resetAfterBytes"}, "uploads");
    readNumber(*object, "failFirst", uploads.failFirst, "uploads", 0, 1000000);
    readNumber(*object, "failStatus", uploads.failStatus, "uploads", 100, 599);
    readNumber(*object, "resetFirst", uploads.resetFirst, "uploads", 0, 1000000);
    readNumber(*object, "resetAfterBytes", uploads.resetAfterBytes, "uploads", 0, 1LL << 62);
}

// Reads one rule object. where is the full path of the rule, such as "calls.upload[2]", and
// prefixes the errors for its members.
CallRule readRule(const Object& object, const std::string& where) {
    onlyKnownMembers(object,
                     {"status", "reason", "code", "message", "answer", "omit", "malformedJson", "delayMs",
                      "dripMs", "floodBytes", "floodChunked", "cutAnswer", "headers"},
                     where);
    CallRule rule;
    readNumber(object, "status", rule.status, where, 100, 599);
    readText(object, "reason", rule.reason, where);
    // Taken as whatever JSON value is given, with no type check, so a rule can also carry a code
    // of an unusual type.
    if (object.has("code")) rule.code = object.get("code");
    readOptionalText(object, "message", rule.message, where);
    if (object.has("answer")) rule.answer = object.get("answer");
    if (object.has("omit")) {
        Array::Ptr omit = object.getArray("omit");
        if (!omit) refuse(where + ".omit", "must be an array of member names");
        for (std::size_t i = 0; i < omit->size(); ++i)
            rule.omit.push_back(omit->get(i).convert<std::string>());
    }
    if (object.has("malformedJson")) rule.malformedJson = object.get("malformedJson").convert<bool>();
    readNumber(object, "delayMs", rule.delayMs, where, 0, 600000);
    readNumber(object, "dripMs", rule.dripMs, where, 0, 600000);
    readNumber(object, "floodBytes", rule.floodBytes, where, 0, 1LL << 50);
    if (object.has("floodChunked")) rule.floodChunked = object.get("floodChunked").convert<bool>();
    if (object.has("cutAnswer")) rule.cutAnswer = object.get("cutAnswer").convert<bool>();
    if (Object::Ptr headers = objectMember(object, "headers", where)) {
        for (const auto& header : *headers) {
            std::vector<std::string> values;
            // getArray() gives null for a value that is not an array, which leads on to the string
            // case. An array gives one header name several values, kept in order.
            if (Array::Ptr list = headers->getArray(header.first)) {
                for (std::size_t i = 0; i < list->size(); ++i)
                    values.push_back(list->get(i).convert<std::string>());
            } else if (header.second.isString()) {
                values.push_back(header.second.extract<std::string>());
            } else {
                refuse(where + ".headers." + header.first, "must be a string or an array of strings");
            }
            rule.headers.emplace_back(header.first, values);
        }
    }
    return rule;
}

// The JSON shape selects the behaviour: a single object applies to every call, while an array is
// used up one rule per call. An empty array is accepted and acts like no rules at all.
void readCalls(const Object& root, std::map<std::string, Scenario::RuleList>& calls) {
    Object::Ptr object = objectMember(root, "calls", "");
    if (!object) return;
    const auto& names = Scenario::callNames();
    // The permitted keys come from callNames(), so a new call name has to be added there before a
    // scenario can use it.
    onlyKnownMembers(*object, std::set<std::string>(names.begin(), names.end()), "calls");
    for (const auto& member : *object) {
        const std::string where = "calls." + member.first;
        Scenario::RuleList list;
        if (Object::Ptr single = object->getObject(member.first)) {
            list.repeat = true;
            list.rules.push_back(readRule(*single, where));
        } else if (Array::Ptr sequence = object->getArray(member.first)) {
            for (std::size_t i = 0; i < sequence->size(); ++i) {
                Object::Ptr rule = sequence->getObject(i);
                if (!rule) refuse(where, "array items must be objects (use {} for a plain call)");
                list.rules.push_back(readRule(*rule, where + "[" + std::to_string(i) + "]"));
            }
        } else {
            refuse(where, "must be an object (every call) or an array (successive calls)");
        }
        calls[member.first] = list;
    }
}

}  // namespace

// The list is built once, on first use, and lives until the program ends, so the returned
// reference stays valid.
const std::vector<std::string>& Scenario::callNames() {
    static const std::vector<std::string> names{"accountToken", "serviceToken", "createJob", "progress",
                                                "submitTask",   "upload",       "policy",    "bucket"};
    return names;
}

Scenario Scenario::parse(const std::string& json) {
    Poco::Dynamic::Var document;
    try {
        // Parser errors are rethrown as std::invalid_argument, the same type refuse() throws.
        document = Poco::JSON::Parser().parse(json);
    } catch (const Poco::Exception& error) {
        throw std::invalid_argument("scenario is not valid JSON: " + error.displayText());
    }
    // The type is tested first because extract() throws on a mismatch; a root that is an array or
    // a plain value becomes null and gets the clearer message below.
    Object::Ptr root = document.type() == typeid(Object::Ptr) ? document.extract<Object::Ptr>() : nullptr;
    if (!root) throw std::invalid_argument("scenario must be a JSON object");
    onlyKnownMembers(
        *root, {"account", "service", "jobIds", "fileIds", "taskAnswers", "policy", "uploads", "calls"}, "");

    Scenario scenario;
    readAccount(*root, scenario.account);
    readService(*root, scenario.service);
    readPolicy(*root, scenario.policy);
    readUploads(*root, scenario.uploads);
    readCalls(*root, scenario.calls);
    if (root->has("jobIds")) {
        Array::Ptr ids = root->getArray("jobIds");
        if (!ids) refuse("jobIds", "must be an array");
        // Ids are stored as raw JSON values, so numbers and strings both keep their type, unlike
        // fileIds, which must be strings.
        for (std::size_t i = 0; i < ids->size(); ++i) scenario.jobIds.push_back(ids->get(i));
    }
    scenario.fileIds = textList(*root, "fileIds");
    scenario.taskAnswers = textList(*root, "taskAnswers");
    return scenario;
}

// index counts from 0 and is ignored for a repeating rule. With an array of three rules, index 2
// gives the last one and index 3 a default CallRule, so calls beyond the end of the array are
// answered plainly.
CallRule Scenario::ruleFor(const std::string& call, std::size_t index) const {
    const auto found = calls.find(call);
    if (found == calls.end() || found->second.rules.empty()) return CallRule();
    const RuleList& list = found->second;
    if (list.repeat) return list.rules.front();
    return index < list.rules.size() ? list.rules[index] : CallRule();
}

// Replaces every "{base}". The search resumes behind the inserted text, so a baseUrl that itself
// contains "{base}" is not expanded again and the loop ends. With "{base}/a,{base}/b" and baseUrl
// "X", the first pass gives "X/a,{base}/b", the search goes on from position 1, finds the next at
// 4, and the result is "X/a,X/b".
std::string Scenario::expand(const std::string& text, const std::string& baseUrl) {
    std::string result = text;
    const std::string placeholder = "{base}";
    for (std::size_t at = result.find(placeholder); at != std::string::npos;
         at = result.find(placeholder, at + baseUrl.size())) {
        result.replace(at, placeholder.size(), baseUrl);
    }
    return result;
}

}  // namespace kestrova_sim
