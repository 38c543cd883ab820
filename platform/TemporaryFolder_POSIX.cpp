#include "platform/TemporaryFolder.h"

#include <cstdlib>

namespace vantorel::platform {

// As Poco::Path::temp() reads it, so the folder is the one the rest of the program means, except
// that an empty TMPDIR counts as unset (as the C library's own temporary files take it), rather than
// naming a blank folder.
TemporaryFolder temporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    if (variable == nullptr || *variable == '\0') return {"/tmp/", ""};
    std::string path = variable;
    if (!path.empty() && path.back() != '/') path += '/';
    return {path, "TMPDIR"};
}

const char* temporaryFolderSetting() { return "TMPDIR"; }

}  // namespace vantorel::platform
