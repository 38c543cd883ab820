#include "app/CommandLineOptions.h"

#include "platform/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <map>
#include <set>

namespace vantorel {

namespace {

// Every option that takes a value, with what the run does when it has none.
const std::map<std::string, const char*>& valueOptions() {
    static const std::map<std::string, const char*> options = {
        {"-f", "the default package in the working folder is used"},
        {"-t", "the run logs in with the user name and password of -config"},
        {"-k", "the installed application key and secret are used"},
        {"-s", "the installed application key and secret are used"},
        {"-m", "the package goes to object storage"},
        {"-n", "10 attempts are made"},
        {"-threadnum", "it has no effect anyway"},
        {"-priority", "it has no effect anyway"},
        {"-config", "no settings are taken from it"},
        {"-address", "the address of config.json is used"},
        {"-events", "no events are written"},
        {"-limit-rate", "the upload's rate is not limited"},
    };
    return options;
}

// "--help" is what many programs take; it is read as -help, with a warning.
bool isFlagOption(const std::string& argument) {
    return argument == "-h" || argument == "-help" || argument == "--help";
}

// The last two digits are tested first because 11, 12 and 13 break the last-digit rule: 21 gives
// "21st", but 111 leaves 11 and gives "111th".
std::string ordinal(std::size_t number) {
    const std::size_t lastTwo = number % 100;
    const char* suffix = (lastTwo >= 11 && lastTwo <= 13) ? "th"
                         : number % 10 == 1               ? "st"
                         : number % 10 == 2               ? "nd"
                         : number % 10 == 3               ? "rd"
                                                          : "th";
    return std::to_string(number) + suffix;
}

// An empty result means there is nothing to warn about. "5x" is read as 5 and gets the second
// warning, as does "+5", while "abc" and "0" get the first.
std::string attemptLimitWarning(const std::string& value) {
    const int number = leadingInteger(value);
    if (number <= 0) return "the value of -n is not a number above 0; 10 attempts are made";
    const bool plainDigits =
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    // An empty value would pass all_of too, but it reads as 0 and has already returned above. A
    // digit run too long for int also ends here, so its saturation goes unmentioned.
    if (plainDigits) return {};
    return "the value of -n is not a plain number; it is read as " + std::to_string(number);
}

}  // namespace

ArgumentList collectArguments(int argc, const char* const argv[]) {
    return platform::commandLineArguments(argc, argv);
}

bool helpWanted(int argc, const ArgumentList& arguments) {
    if (argc < 2) {
        return true;
    }
    // The position does not matter: in "-f -h" the second argument asks for help although it also
    // stands where the value of -f belongs.
    for (const std::string& argument : arguments) {
        if (isFlagOption(argument)) {
            return true;
        }
    }
    return false;
}

const std::string& optionValue(const ArgumentList& arguments, const std::string& name) {
    // Static because the function returns a reference, which has to outlive the call when there is
    // no value to point at.
    static const std::string empty;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == name) {
            // The search ends at the first match even if no value follows it. The next argument is
            // not checked for being an option: "-f -t abc" gives -f the value "-t", and a separate
            // lookup of -t still gives "abc".
            return index + 1 < arguments.size() ? arguments[index + 1] : empty;
        }
    }
    return empty;
}

OptionValues lookUpOptions(const ArgumentList& arguments) {
    OptionValues values;
    values.packagePath = optionValue(arguments, "-f");
    values.userToken = optionValue(arguments, "-t");
    values.appKey = optionValue(arguments, "-k");
    values.appSecret = optionValue(arguments, "-s");
    values.uploadMode = optionValue(arguments, "-m");
    values.attemptLimit = optionValue(arguments, "-n");
    values.threadNumber = optionValue(arguments, "-threadnum");
    values.priority = optionValue(arguments, "-priority");
    values.config = optionValue(arguments, "-config");
    values.serviceAddress = optionValue(arguments, "-address");
    values.eventsTarget = optionValue(arguments, "-events");
    values.rateLimit = optionValue(arguments, "-limit-rate");
    values.skipPackageCheck = std::find(arguments.begin(), arguments.end(), skipCheckOption) != arguments.end();
    return values;
}

int leadingInteger(const std::string& text) {
    std::size_t position = 0;
    // The cast matters because isspace and isdigit are undefined for negative values, which a
    // plain char can hold for bytes above 127.
    while (position < text.size() && std::isspace(static_cast<unsigned char>(text[position]))) {
        ++position;
    }
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // Accumulate in 64 bits and stop growing once past the range of int, so long digit runs saturate.
    std::int64_t magnitude = 0;
    // 2147483648, the magnitude of INT_MIN, which is one more than int can hold as a positive
    // number.
    const std::int64_t bound = static_cast<std::int64_t>(INT_MAX) + 1;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
        // Testing before multiplying keeps the largest possible result at 2147483648 * 10 + 9, far
        // within 64 bits. Further digits are still stepped over but no longer change the
        // magnitude.
        if (magnitude <= bound) {
            magnitude = magnitude * 10 + (text[position] - '0');
        }
        ++position;
    }
    if (negative) {
        // A magnitude at the bound already means INT_MIN, so only smaller ones are negated and
        // narrowed, and these fit in int.
        return magnitude >= bound ? INT_MIN : static_cast<int>(-magnitude);
    }
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

int attemptLimitFrom(const std::string& value) {
    const int number = leadingInteger(value);
    return number > 0 ? number : 10;
}

std::vector<std::string> argumentWarnings(const ArgumentList& arguments) {
    std::vector<std::string> warnings;
    // An argument is used when it is an option, or a value: the one after an option's first
    // occurrence, or the one after a later occurrence (ignored with it).
    std::vector<bool> used(arguments.size(), false);
    std::set<std::string> seen;
    std::string attemptWarning;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (isFlagOption(argument) || argument == skipCheckOption) used[index] = true;
        if (argument == "--help") warnings.push_back("\"--help\" is read as -help");
        const auto option = valueOptions().find(argument);
        if (option == valueOptions().end()) continue;
        used[index] = true;
        const bool first = seen.insert(argument).second;
        if (index + 1 < arguments.size()) {
            used[index + 1] = true;
            const std::string& value = arguments[index + 1];
            if (first && argument == "-n") attemptWarning = attemptLimitWarning(value);
            if (first && argument == "-m" && value != "api" && value != "oss")
                warnings.push_back(
                    "the value of -m is neither api nor oss; the package goes to object storage");
            if (first && argument == "-t" && value.empty())
                warnings.push_back(
                    "the value of -t is empty; the empty token is ignored and the run logs in with the user "
                    "name and password of -config");
        } else if (first) {
            warnings.push_back("the option " + argument + " has no value after it; " + option->second);
        }
        if (!first)
            warnings.push_back("the option " + argument + " is given more than once; the first one is used");
    }
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (used[index]) continue;
        const std::string& argument = arguments[index];
        if (argument.size() > 1 && argument[0] == '-') {
            const bool takesNext = index + 1 < arguments.size() && !used[index + 1];
            if (takesNext) used[index + 1] = true;
            warnings.push_back("\"" + argument + "\" is not an option; it" +
                               (takesNext ? " and the argument after it are" : " is") + " ignored");
        } else {
            warnings.push_back(
                "the " + ordinal(index + 1) + " argument (" + std::to_string(argument.size()) +
                " characters, not shown) is neither an option nor the value of one; it is ignored");
        }
    }
    if (!attemptWarning.empty()) warnings.push_back(attemptWarning);
    return warnings;
}

}  // namespace vantorel
