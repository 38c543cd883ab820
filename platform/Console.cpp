#include "platform/Console.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vantorel::platform {

std::optional<int> standardErrorConsoleWidth() {
    if (!::isatty(STDERR_FILENO)) return std::nullopt;
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
    return static_cast<int>(size.ws_col) - 1;
}

std::string consoleTextEncoding() {
    // The environment's locale, not the process's current one (which stays "C" unless set).
    locale_t environmentLocale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (environmentLocale == static_cast<locale_t>(nullptr)) return "UTF-8";
    std::string codeset = ::nl_langinfo_l(CODESET, environmentLocale);
    ::freelocale(environmentLocale);
    // glibc names the "C" locale's codeset this way.
    if (codeset.empty() || codeset == "ANSI_X3.4-1968") return "UTF-8";
    return codeset;
}

}  // namespace vantorel::platform
