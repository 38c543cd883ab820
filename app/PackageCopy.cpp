#include "app/PackageCopy.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include "platform/FileCopy.h"

namespace vantorel {

bool isPlainToken(const std::string& jobId) {
    if (jobId.empty() || jobId.size() > 128 || jobId == "." || jobId == "..") {
        return false;
    }
    for (char character : jobId) {
        const bool letterOrDigit = (character >= 'a' && character <= 'z') ||
                                   (character >= 'A' && character <= 'Z') ||
                                   (character >= '0' && character <= '9');
        if (!letterOrDigit && character != '-' && character != '_' && character != '.') {
            return false;
        }
    }
    return true;
}

std::string copyPathFor(const std::string& packagePath, const std::string& jobId) {
    Poco::Path path(packagePath);
    path.setFileName(jobId + ".zip");
    return path.toString();
}

void copyPackageFile(const std::string& from, const std::string& to) {
    const std::string error = platform::copyFileContents(from, to);
    if (error.empty()) {
        return;
    }
    try {
        Poco::File copy(to);
        if (copy.exists() && copy.isFile()) {
            copy.remove();
        }
    } catch (const Poco::Exception&) {
        // The copy's failure is what the caller needs to hear about.
    }
    throw Poco::FileException("can't copy " + from + " to " + to, error);
}

}  // namespace vantorel
