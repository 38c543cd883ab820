#include "app/CommandLineOptions.h"

#include "platform/CommandLine.h"

#include <cctype>
#include <climits>
#include <cstdint>

namespace vantorel {

ArgumentList collectArguments(int argc, const char* const argv[]) {
    return platform::commandLineArguments(argc, argv);
}

bool helpWanted(int argc, const ArgumentList& arguments) {
    if (argc < 2) {
        return true;
    }
    for (const std::string& argument : arguments) {
        if (argument == "-h" || argument == "-help") {
            return true;
        }
    }
    return false;
}

const std::string& optionValue(const ArgumentList& arguments, const std::string& name) {
    static const std::string empty;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == name) {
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
    return values;
}

int leadingInteger(const std::string& text) {
    std::size_t position = 0;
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
    const std::int64_t bound = static_cast<std::int64_t>(INT_MAX) + 1;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
        if (magnitude <= bound) {
            magnitude = magnitude * 10 + (text[position] - '0');
        }
        ++position;
    }
    if (negative) {
        return magnitude >= bound ? INT_MIN : static_cast<int>(-magnitude);
    }
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

int attemptLimitFrom(const std::string& value) {
    const int number = leadingInteger(value);
    return number > 0 ? number : 10;
}

}  // namespace vantorel
