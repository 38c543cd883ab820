#ifndef VANTOREL_PLATFORM_TEMPORARYFOLDER_H
#define VANTOREL_PLATFORM_TEMPORARYFOLDER_H

#include <string>

namespace vantorel::platform {

// The system's temporary folder and where it was taken from, so that a message about it can name
// the setting that moves it.
struct TemporaryFolder {
    // The folder, ending in a separator. On Linux TMPDIR, else /tmp/ (also when TMPDIR is empty). On Windows
    // what the system gives (TMP, else TEMP, else the user's profile, else the Windows folder), in its long
    // form when the folder exists; it need not exist.
    std::string path;
    // The environment variable the path came from ("TMPDIR", "TMP", "TEMP"); empty for the
    // system's default.
    std::string variable;
};

TemporaryFolder temporaryFolder();

// The environment variables a user sets to move the temporary folder, as a message names them:
// "TMPDIR" on Linux, "TEMP and TMP" on Windows.
const char* temporaryFolderSetting();

}  // namespace vantorel::platform

#endif  // VANTOREL_PLATFORM_TEMPORARYFOLDER_H
