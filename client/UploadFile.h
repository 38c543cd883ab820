#pragma once

// Checks and names of the file an upload operation sends.

#include <string>

namespace vantorel {

// The path in the user's local encoding converted to UTF-8 (the name the file is opened by here).
std::string localPathToUtf8(const std::string& localPath);

// Last component of a path; both "\" and "/" separate components.
std::string lastPathComponent(const std::string& path);

enum class UploadFileState {
    Readable,
    Missing,
    NotReadableFile,  // a folder, a device, or no read permission
};

// Throws Poco::FileException when the system refuses to tell.
UploadFileState checkUploadFile(const std::string& utf8Path);

// url followed by the query parameter name=<percent-encoded fileName>, joined by "?" or "&".
std::string withNameParameter(const std::string& url, const std::string& fileName);

}  // namespace vantorel
