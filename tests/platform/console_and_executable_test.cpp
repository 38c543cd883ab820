/*
 * Checks that the program finds its own path and folder, and how a console line width is decided.
 * Two guard classes change process-wide state, standard error and COLUMNS, in their constructors
 * and put it back in their destructors, so the test that uses them encloses them in a block and
 * asserts after it. The other width test hands texts straight to the parsing function and needs no
 * guard.
 */
#include "platform/Console.h"
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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
    // The + 1 keeps the separator: "/opt/t/platform_tests" gives "/opt/t/". With no separator npos
    // + 1 wraps to 0, the expected folder is empty and the next check fails.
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
    // The saved handle goes back first, so the standard error slot does not name a closed handle.
    ~StandardErrorToNullDevice() {
        ::SetStdHandle(STD_ERROR_HANDLE, saved);
        ::CloseHandle(null);
    }

  private:
    HANDLE saved;
    HANDLE null;
#else
    // dup2 closes what the descriptor named before, so the duplicate in saved is what keeps the
    // original standard error open.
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

// The COLUMNS environment variable set to a value for as long as it lives, then put back.
class ColumnsVariable {
  public:
    explicit ColumnsVariable(const char* value) {
        // Copied into a string because changing the environment may invalidate the pointer that
        // getenv returned.
        if (const char* earlier = std::getenv("COLUMNS")) saved = earlier;
        set(value);
    }
    ~ColumnsVariable() { set(saved ? saved->c_str() : nullptr); }

  private:
    static void set(const char* value) {
#if defined(_WIN32)
        ::_putenv_s("COLUMNS", value ? value : "");  // an empty value removes the variable
#else
        if (value)
            ::setenv("COLUMNS", value, 1);
        else
            ::unsetenv("COLUMNS");
#endif
    }

    std::optional<std::string> saved;
};

TEST(Console, NoWidthWhenStandardErrorIsNotATerminalWhateverColumnsSays) {
    std::optional<int> width;
    {
        StandardErrorToNullDevice redirected;
        ColumnsVariable columns("100");
        width = standardErrorConsoleWidth();
    }
    EXPECT_FALSE(width.has_value());
}

TEST(Console, ColumnsGivesTheWidthWhenItHoldsAPositiveNumber) {
    struct Case {
        const char* value;
        std::optional<int> width;
    };
    // The width is one less than the number, so "1" gives 0, which is still a value and not "no
    // width". Leading zeros pass, signs and blanks do not. 65535 is the largest number taken, and
    // the last text would overflow even 64 bits.
    const Case cases[] = {
        {"80", 79},
        {"1", 0},
        {"65535", 65534},
        {"007", 6},
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"-80", std::nullopt},
        {"+80", std::nullopt},
        {" 80", std::nullopt},
        {"80 ", std::nullopt},
        {"80x", std::nullopt},
        {"8.5", std::nullopt},
        {"65536", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& testCase : cases)
        EXPECT_EQ(lineWidthForColumns(testCase.value), testCase.width)
            << (testCase.value ? testCase.value : "(not set)");
}

}  // namespace
}  // namespace vantorel::platform
