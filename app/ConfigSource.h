#ifndef VANTOREL_APP_CONFIGSOURCE_H
#define VANTOREL_APP_CONFIGSOURCE_H
// Where the settings text comes from. On the command line (-config TEXT) every user of the machine
// can read it in the process list, password included; "-config @FILE" and the environment variable
// VANTOREL_CONFIG carry the same text where they cannot.

#include <optional>
#include <string>

#include "platform/Result.h"

namespace vantorel {

// The environment variable that holds the settings text (or "@FILE") when -config is not given.
inline const char* const configVariable = "VANTOREL_CONFIG";

// The most bytes a settings file may hold.
inline const std::size_t configFileLimit = 64 * 1024;

// The settings text of the run.
struct ConfigText {
    std::string text;  // what parseRunSettings reads, as -config TEXT would give it
    std::string
        origin;  // "-config", "-config @FILE", "VANTOREL_CONFIG" or "VANTOREL_CONFIG @FILE"; empty: none
};

// From the -config value when it is not empty, else from the variable's value (`environment`):
// a value "@FILE" names a file holding the text, which must be a regular file of at most
// configFileLimit bytes that belongs to the user and that no other user may read or write (see
// platform::checkFileIsPrivate for what is checked on Windows); a UTF-8 byte order mark at its start
// and line ends at its end are dropped. Any other value is the text itself. The text is in the
// encoding of the command line either way (UTF-8 on Windows, the locale's elsewhere). A file that
// cannot be used gives a SettingInvalid status whose message is the line to log (no settings in it).
Result<ConfigText> readConfigText(const std::string& optionValue,
                                  const std::optional<std::string>& environment);

}  // namespace vantorel

#endif  // VANTOREL_APP_CONFIGSOURCE_H
