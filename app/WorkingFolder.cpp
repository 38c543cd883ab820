#include "app/WorkingFolder.h"

#include <Poco/Path.h>

#include <filesystem>
#include <system_error>

#include "platform/NativePath.h"
#include "platform/PrivateFiles.h"

namespace vantorel {
namespace {

namespace fs = std::filesystem;

// The path as the user wrote it, for messages (the program's text: UTF-8 on Windows, bytes on Linux).
std::string displayText(const fs::path& path) { return path.u8string(); }

// The path without a trailing separator, so that it names the folder itself and its parent is the
// folder above (not the same folder again).
fs::path folderPath(const std::string& folder) {
    fs::path path = platform::nativePath(folder);
    while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
    return path;
}

// Says why `path`, which exists, cannot be a folder; a success when it is one.
Status requireFolder(const fs::path& path, fs::file_type type) {
    if (type == fs::file_type::directory) return Status::success();
    if (type == fs::file_type::regular)
        return Status::failure(Status::TargetTaken, displayText(path) + " is a file, not a folder");
    return Status::failure(Status::TargetTaken, displayText(path) + " is not a folder");
}

// Walks up from `path` to the first folder that exists and says which existing name on the way is
// no folder: creating the folders below it could only fail with a less telling reason.
Status requireNoFileInTheWay(const fs::path& path) {
    for (fs::path current = path; current.has_relative_path(); current = current.parent_path()) {
        std::error_code code;
        const fs::file_status status = fs::status(current, code);
        if (status.type() == fs::file_type::not_found) continue;
        if (!code) return requireFolder(current, status.type());
        break;  // something that cannot be looked at: making the folder will tell
    }
    return Status::success();
}

}  // namespace

Result<std::string> workingFolderPath(const platform::TemporaryFolder& temporary) {
    if (temporary.path.empty())
        return Status::failure(Status::SettingInvalid, "the system names no temporary folder");
    Poco::Path folder(temporary.path);
    folder.makeDirectory();
    folder.pushDirectory("CloudRender");
    return folder.toString();
}

Status makePrivateFolder(const std::string& folder) {
    const fs::path path = folderPath(folder);
    if (const Status inTheWay = requireNoFileInTheWay(path); !inTheWay.succeeded()) return inTheWay;
    std::error_code code;
    fs::create_directories(path, code);
    if (code)
        return Status::failure(Status::SystemFailed,
                               "can't create " + displayText(path) + ": " + code.message());
    const Status privacy = platform::checkFolderIsPrivate(folder);
    if (!privacy.succeeded())
        return Status::failure(privacy.kind, displayText(path) + ": " + privacy.message);
    return Status::success();
}

std::string workingFolderAdvice(const platform::TemporaryFolder& temporary) {
    const std::string source =
        temporary.variable.empty() ? "the system's default" : "from " + temporary.variable;
    return "The working folder is CloudRender in the temporary folder " + temporary.path + " (" + source +
           "); set " + platform::temporaryFolderSetting() + " to a folder of your own to move it.";
}

}  // namespace vantorel
