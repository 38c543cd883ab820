#include "platform/Console.h"
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vantorel::platform
