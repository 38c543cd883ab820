#include "platform/Console.h"
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vantorel::platform {
namespace {

TEST(ExecutablePath, NamesThisTestProgramAndItsFolder) {
    std::string path = executablePath();
    EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
    EXPECT_EQ(executableFolder(), path.substr(0, path.find_last_of("/\\") + 1));
    EXPECT_FALSE(executableFolder().empty());
}

// Standard error sent to the null device for as long as it lives.
class StandardErrorToNullDevice {
  public:
#if defined(_WIN32)
    StandardErrorToNullDevice()
        : saved(::GetStdHandle(STD_ERROR_HANDLE)),
          null(::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr)) {
        ::SetStdHandle(STD_ERROR_HANDLE, null);
    }
    ~StandardErrorToNullDevice() {
        ::SetStdHandle(STD_ERROR_HANDLE, saved);
        ::CloseHandle(null);
    }

  private:
    HANDLE saved;
    HANDLE null;
#else
    StandardErrorToNullDevice() : saved(::dup(STDERR_FILENO)), null(::open("/dev/null", O_WRONLY)) {
        ::dup2(null, STDERR_FILENO);
    }
    ~StandardErrorToNullDevice() {
        ::dup2(saved, STDERR_FILENO);
        ::close(null);
        ::close(saved);
    }

  private:
    int saved;
    int null;
#endif
};

TEST(Console, NoWidthWhenStandardErrorIsNotATerminal) {
    std::optional<int> width;
    {
        StandardErrorToNullDevice redirected;
        width = standardErrorConsoleWidth();
    }
    EXPECT_FALSE(width.has_value());
}

}  // namespace
}  // namespace vantorel::platform
