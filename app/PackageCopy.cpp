#include "app/PackageCopy.h"

#include <Poco/Path.h>

namespace vantorel {

bool isPlainToken(const std::string& jobId) {
    if (jobId.empty() || jobId.size() > 128 || jobId == "." || jobId == "..") {
        return false;
    }
    for (char character : jobId) {
        const bool letterOrDigit = (character >= 'a' && character <= 'z') ||
                                   (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9');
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

}  // namespace vantorel
