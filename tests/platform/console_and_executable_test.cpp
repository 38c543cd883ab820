#include "platform/Console.h"
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace vantorel::platform {
namespace {

TEST(ExecutablePath, NamesThisTestProgramAndItsFolder) {
    std::string path = executablePath();
    EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
    EXPECT_EQ(executableFolder(), path.substr(0, path.rfind('/') + 1));
}

TEST(Console, NoWidthWhenStandardErrorIsNotATerminal) {
    int saved = ::dup(STDERR_FILENO);
    int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, STDERR_FILENO);
    std::optional<int> width = standardErrorConsoleWidth();
    ::dup2(saved, STDERR_FILENO);
    ::close(devNull);
    ::close(saved);
    EXPECT_FALSE(width.has_value());
}

TEST(Console, CLocaleTextIsUtf8) {
    const char* saved = std::getenv("LC_ALL");
    std::string previous = saved ? saved : "";
    ::setenv("LC_ALL", "C", 1);
    EXPECT_EQ(consoleTextEncoding(), "UTF-8");
    if (saved)
        ::setenv("LC_ALL", previous.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
}

}  // namespace
}  // namespace vantorel::platform
