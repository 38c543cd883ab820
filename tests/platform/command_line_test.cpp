#include "platform/CommandLine.h"
#include "platform/ConsoleText.h"
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace vantorel::platform {
namespace {

// Blanks, quotes, backslashes, an empty argument and text outside any single-byte code page.
const std::vector<std::string> awkwardArguments = {
    "a b",
    "\xE4\xB8\xAD\xE6\x96\x87",
    "quote\"d",
    "back\\slash\\",
    "",
    "-config",
    "projectname=\xE9\xA1\xB9\xE7\x9B\xAE \xF0\x9F\x98\x80;x=1"};

// Runs in the child of the next test only (started with --gtest_also_run_disabled_tests): its
// command line ends with the awkward arguments.
TEST(DISABLED_CommandLineChild, EndsWithTheAwkwardArguments) {
    std::vector<std::string> given = ::testing::internal::GetArgvs();
    std::vector<const char*> argv;
    for (const std::string& argument : given) argv.push_back(argument.c_str());
    const std::vector<std::string> arguments =
        commandLineArguments(static_cast<int>(argv.size()), argv.data());
    ASSERT_GE(arguments.size(), awkwardArguments.size());
    EXPECT_EQ(std::vector<std::string>(arguments.end() - static_cast<std::ptrdiff_t>(awkwardArguments.size()),
                                       arguments.end()),
              awkwardArguments);
    for (const std::string& argument : awkwardArguments) EXPECT_EQ(argumentTextToUtf8(argument), argument);
}

// The arguments arrive as the program's text: the bytes on Linux, UTF-8 from the wide command line
// on Windows (whatever the ANSI code page).
TEST(CommandLine, ArgumentsArriveWhole) {
    childprocess::Options options;
    options.program = executablePath();
    options.arguments = {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_CommandLineChild.*"};
    options.arguments.insert(options.arguments.end(), awkwardArguments.begin(), awkwardArguments.end());
    EXPECT_EQ(childprocess::run(options), 0);
}

TEST(CommandLine, OnlyValidTextIsConsoleText) {
    EXPECT_EQ(argumentTextToUtf8(""), "");
    EXPECT_EQ(argumentTextToUtf8("plain"), "plain");
    // Not UTF-8: a lone continuation byte, a sequence cut short (invalid on Linux in a UTF-8 or "C"
    // locale, and on Windows, where arguments are UTF-8).
    EXPECT_FALSE(argumentTextToUtf8("caf\xC3").has_value());
    EXPECT_FALSE(argumentTextToUtf8("\x80").has_value());
}

}  // namespace
}  // namespace vantorel::platform
