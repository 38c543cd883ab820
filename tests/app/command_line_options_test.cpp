/*
 * Pins down how the raw command line becomes option values, numbers and warnings. Arguments are
 * gathered into a list, options are looked up in it as plain text, and numbers are read from that
 * text in a separate step. Lookup and number reading report no problems themselves; a separate
 * pass over the same list produces the warnings. The tests therefore fix both the value that is
 * used and the text that tells the user about it.
 */
#include "app/CommandLineOptions.h"

#include <gtest/gtest.h>

#include <climits>

namespace vantorel {
namespace {

ArgumentList arguments(std::initializer_list<const char*> items) {
    return ArgumentList(items.begin(), items.end());
}

// The program name is dropped, an argument with a space stays whole, and a count of 1 gives an
// empty list.
TEST(CommandLineOptionsTest, CollectsEverythingAfterTheProgramName) {
#if defined(_WIN32)
    GTEST_SKIP() << "on Windows the arguments come from the process's wide command line, not from argv "
                    "(platform_tests: CommandLine.ArgumentsArriveWhole)";
#endif
    const char* argv[] = {"vantorel", "-f", "a b.zip", "-m"};
    EXPECT_EQ(collectArguments(4, argv), arguments({"-f", "a b.zip", "-m"}));
    EXPECT_TRUE(collectArguments(1, argv).empty());
}

// The first parameter is the count with the program name included, so 1 means that no arguments
// were given. The help option is found at any position, but only in lower case.
TEST(CommandLineOptionsTest, HelpOnNoArgumentsOrExactHelpOption) {
    EXPECT_TRUE(helpWanted(1, {}));
    EXPECT_TRUE(helpWanted(4, arguments({"-f", "x", "-h"})));
    EXPECT_TRUE(helpWanted(2, arguments({"-help"})));
    EXPECT_FALSE(helpWanted(3, arguments({"-f", "-H"})));
    EXPECT_TRUE(helpWanted(2, arguments({"--help"})));
}

// The lookup does not know which arguments are values. Here "-t" is the value of -f and is also
// taken as the first -t, so -t gives "x" and the later "y" is not used. A missing value and an
// absent option both give empty text.
TEST(CommandLineOptionsTest, ValueIsWhateverFollowsTheFirstOccurrence) {
    const ArgumentList list = arguments({"-f", "-t", "x", "-t", "y", "-k"});
    EXPECT_EQ(optionValue(list, "-f"), "-t");
    EXPECT_EQ(optionValue(list, "-t"), "x");
    EXPECT_EQ(optionValue(list, "-k"), "");  // last argument
    EXPECT_EQ(optionValue(list, "-s"), "");  // absent
    EXPECT_EQ(optionValue(list, "-F"), "");  // case-sensitive
}

// Each option has a different value, so two fields filled from each other's option would fail.
TEST(CommandLineOptionsTest, LooksUpEveryKnownOption) {
    const OptionValues values = lookUpOptions(arguments(
        {"-f", "p.zip", "-t",         "tok", "-k",        "key", "-s",      "sec", "-m",       "api",
         "-n", "3",     "-threadnum", "4",   "-priority", "2",   "-config", "a=1", "-address", "https://h"}));
    EXPECT_EQ(values.packagePath, "p.zip");
    EXPECT_EQ(values.userToken, "tok");
    EXPECT_EQ(values.appKey, "key");
    EXPECT_EQ(values.appSecret, "sec");
    EXPECT_EQ(values.uploadMode, "api");
    EXPECT_EQ(values.attemptLimit, "3");
    EXPECT_EQ(values.threadNumber, "4");
    EXPECT_EQ(values.priority, "2");
    EXPECT_EQ(values.config, "a=1");
    EXPECT_EQ(values.serviceAddress, "https://h");
}

TEST(CommandLineOptionsTest, NumbersReadLikeAtoi) {
    // Leading spaces and one sign are accepted, then digits up to the first other character; " -
    // 1" gives 0 because a space follows the sign. Numbers out of range stop at INT_MAX or
    // INT_MIN, a case std::atoi leaves undefined.
    const struct {
        const char* text;
        int number;
    } cases[] = {{"3", 3},
                 {"3x", 3},
                 {"  +12", 12},
                 {"-2", -2},
                 {"abc", 0},
                 {"", 0},
                 {" - 1", 0},
                 {"99999999999999999999", INT_MAX},
                 {"-99999999999999999999", INT_MIN}};
    for (const auto& c : cases) {
        EXPECT_EQ(leadingInteger(c.text), c.number) << c.text;
    }
}

TEST(CommandLineOptionsTest, AttemptLimitDefaultsToTen) {
    // The limit is the leading integer when that is above 0, and 10 otherwise, so "3x" gives 3
    // while "0", "-2" and "abc" give 10.
    const struct {
        const char* value;
        int limit;
    } cases[] = {{"3", 3}, {"3x", 3}, {"1", 1}, {"0", 10}, {"-2", 10}, {"-3", 10}, {"abc", 10}, {"", 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(attemptLimitFrom(c.value), c.limit) << c.value;
    }
}

// What the run does not take as it stands is said, and which value is used; nothing else is.
TEST(CommandLineOptionsTest, WarnsAboutEveryArgumentItDoesNotTakeAsItStands) {
    // Each case pairs an argument list with its complete list of warnings, so a surplus warning
    // fails as well as a missing one. An empty second list means that the arguments must pass
    // without comment. Positions count from 1 after the program name: in -k KEY SECRET the stray
    // argument is the 3rd.
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> warnings;
    } cases[] = {
        {{"-f", "a.zip", "-m", "api", "-n", "3", "-h"}, {}},
        // A value may look like an option; the option's own value still follows it.
        {{"-f", "-t", "x"}, {}},
        {{"-adress", "https://x", "-f", "a.zip"},
         {"\"-adress\" is not an option; it and the argument after it are ignored"}},
        {{"-f", "a.zip", "-z"}, {"\"-z\" is not an option; it is ignored"}},
        // A stray argument may be a secret: its place and length are named, not its text.
        {{"-k", "KEY", "SECRET", "-f", "a.zip"},
         {"the 3rd argument (6 characters, not shown) is neither an option nor the value of one; it is "
          "ignored"}},
        {{"-f", "a.zip", "-f"}, {"the option -f is given more than once; the first one is used"}},
        {{"-n", "3", "-n", "5"}, {"the option -n is given more than once; the first one is used"}},
        {{"-f", "a.zip", "-address"},
         {"the option -address has no value after it; the address of config.json is used"}},
        {{"-n", "abc"}, {"the value of -n is not a number above 0; 10 attempts are made"}},
        {{"-n", "0"}, {"the value of -n is not a number above 0; 10 attempts are made"}},
        {{"-n", ""}, {"the value of -n is not a number above 0; 10 attempts are made"}},
        {{"-n", "3x"}, {"the value of -n is not a plain number; it is read as 3"}},
        {{"-n", "2x"}, {"the value of -n is not a plain number; it is read as 2"}},
        // Typos that change nothing in the run are still named.
        {{"-m", "aip"}, {"the value of -m is neither api nor oss; the package goes to object storage"}},
        {{"-m", "API"}, {"the value of -m is neither api nor oss; the package goes to object storage"}},
        {{"-m", "oss"}, {}},
        {{"--help", "-f", "a.zip"}, {"\"--help\" is read as -help"}},
        {{"-t", "", "-f", "a.zip"},
         {"the value of -t is empty; the empty token is ignored and the run logs in with the user name and "
          "password of -config"}},
    };
    for (const auto& c : cases) {
        // Joined only to show in a failure which case it was.
        std::string shown;
        for (const std::string& argument : c.arguments) shown += argument + " ";
        EXPECT_EQ(argumentWarnings(c.arguments), c.warnings) << shown;
    }
}

}  // namespace
}  // namespace vantorel
