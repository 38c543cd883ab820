#ifndef VANTOREL_APP_WORKINGFOLDER_H
#define VANTOREL_APP_WORKINGFOLDER_H
// The working folder: CloudRender in the system's temporary folder. The log and, when the package's
// own folder cannot take it, the package's copy go there, so it must be the user's alone.

#include <string>

#include "platform/Result.h"
#include "platform/TemporaryFolder.h"

namespace vantorel {

// `temporary`'s folder followed by CloudRender and a separator. A SettingInvalid status when the
// system names no temporary folder at all.
Result<std::string> workingFolderPath(const platform::TemporaryFolder& temporary);

// Makes `folder` and any missing folders above it, unless it is there, and checks that it is the
// user's alone (platform::checkFolderIsPrivate). A failure's message names the folder in the way and
// says why: a file where a folder belongs ("... is a file, not a folder"; TargetTaken), the system's
// reason when a folder cannot be made (SystemFailed), or why an existing one is not private
// (NotPrivate, or SystemFailed when it cannot be looked at).
Status makePrivateFolder(const std::string& folder);

// The line that tells the user where the working folder is and which setting moves it, e.g. "The
// working folder is CloudRender in the temporary folder /tmp/ (from TMPDIR); set TMPDIR to a folder of
// your own to move it."
std::string workingFolderAdvice(const platform::TemporaryFolder& temporary);

}  // namespace vantorel

#endif  // VANTOREL_APP_WORKINGFOLDER_H
