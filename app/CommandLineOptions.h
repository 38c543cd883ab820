#ifndef VANTOREL_APP_COMMANDLINEOPTIONS_H
#define VANTOREL_APP_COMMANDLINEOPTIONS_H
// The command line of one run: collecting the arguments, finding option values, reading numbers.

#include <string>
#include <vector>

namespace vantorel {

// The arguments after the program name, in order.
using ArgumentList = std::vector<std::string>;

// The values of every option the program knows, each empty when the option is absent or last.
struct OptionValues {
    std::string packagePath;     // -f
    std::string userToken;       // -t
    std::string appKey;          // -k
    std::string appSecret;       // -s
    std::string uploadMode;      // -m ("api" selects the file-service upload)
    std::string attemptLimit;    // -n
    std::string threadNumber;    // -threadnum (looked up, not used)
    std::string priority;        // -priority (looked up, not used)
    std::string config;          // -config
    std::string serviceAddress;  // -address
    std::string eventsTarget;    // -events (a file, or "-" for standard output)
    std::string rateLimit;       // -limit-rate (bytes per second, with K, M or G)
    bool skipPackageCheck = false;  // -no-check given anywhere
};

// Every argument after the first (the program name), as platform::commandLineArguments gives them.
ArgumentList collectArguments(int argc, const char* const argv[]);

// The option that skips the package check before the upload; it takes no value.
inline const char* const skipCheckOption = "-no-check";

// True when there are no arguments (argc below 2) or any argument is exactly "-h", "-help" or
// "--help".
bool helpWanted(int argc, const ArgumentList& arguments);

// The argument that follows the first one equal to `name` (case-sensitive, whole argument), whatever
// it looks like; a shared empty string when `name` is absent or is the last argument. The reference
// stays valid as long as `arguments` does.
const std::string& optionValue(const ArgumentList& arguments, const std::string& name);

// Looks up every known option in the arguments.
OptionValues lookUpOptions(const ArgumentList& arguments);

// Reads a number the way C's atoi does (leading white space, optional sign, decimal digits up to the
// first other character; no digits give 0), saturating at the limits of int instead of overflowing.
int leadingInteger(const std::string& text);

// The number of upload attempts: the -n value when it reads as a number above 0, else 10.
int attemptLimitFrom(const std::string& value);

// What the run makes of arguments it does not take as they stand, one warning line each: an argument
// that is neither an option nor the value of one (ignored; only arguments that look like options are
// quoted, since a stray argument may be a password or token), an option given more than once (the
// first is used), an option without its value at the end of the line, and a -n value that is not a
// number above 0 (what is used instead), a -m value other than api or oss, an empty -t, and "--help"
// read as -help. Empty when every argument is taken as it stands.
std::vector<std::string> argumentWarnings(const ArgumentList& arguments);

}  // namespace vantorel

#endif  // VANTOREL_APP_COMMANDLINEOPTIONS_H
