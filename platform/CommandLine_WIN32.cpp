#include "platform/CommandLine.h"

#include "platform/WindowsText_WIN32.h"

#include <windows.h>
#include <shellapi.h>

namespace vantorel::platform {

std::vector<std::string> commandLineArguments(int argc, const char* const argv[]) {
    // main's argv holds the arguments in the ANSI code page, which loses every character outside
    // it; the wide command line holds them all.
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (wide == nullptr) {
        for (int index = 1; index < argc; ++index) arguments.emplace_back(argv[index]);
        return arguments;
    }
    for (int index = 1; index < count; ++index) arguments.push_back(windows::utf8(wide[index]));
    ::LocalFree(wide);
    return arguments;
}

}  // namespace vantorel::platform
