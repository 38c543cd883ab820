#include "client/UploadFile.h"

#include "client/PercentEncoding.h"
#include "util/StringConvert.h"

#include <Poco/File.h>

#include <locale>
#include <stdexcept>

namespace vantorel {

namespace {

std::locale userLocale() {
    try {
        return std::locale("");
    } catch (const std::runtime_error&) {
        // An environment naming a locale that is not installed: its text is taken as the "C"
        // locale's, which the conversion reads as UTF-8.
        return std::locale::classic();
    }
}

}  // namespace

std::string localPathToUtf8(const std::string& localPath) {
    return vrk::StringConvert::localToUtf8(localPath, userLocale());
}

std::string lastPathComponent(const std::string& path) {
    std::string::size_type separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

UploadFileState checkUploadFile(const std::string& utf8Path) {
    Poco::File file(utf8Path);
    if (!file.exists()) return UploadFileState::Missing;
    if (!file.isFile() || !file.canRead()) return UploadFileState::NotReadableFile;
    return UploadFileState::Readable;
}

std::string withNameParameter(const std::string& url, const std::string& fileName) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "name=" + percentEncode(fileName);
}

}  // namespace vantorel
