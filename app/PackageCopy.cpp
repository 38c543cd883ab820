#include "app/PackageCopy.h"

#include <Poco/Exception.h>
#include <Poco/File.h>
#include <Poco/Path.h>

#include <fstream>
#include <vector>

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
    std::ifstream source(from, std::ios::in | std::ios::binary);
    if (!source) {
        throw Poco::FileException("can't open", from);
    }
    std::ofstream target(to, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!target) {
        throw Poco::FileException("can't create", to);
    }
    // Blocks this large go straight between the files and the system, one call each.
    std::vector<char> block(1 << 20);
    while (source.read(block.data(), static_cast<std::streamsize>(block.size())) || source.gcount() > 0) {
        if (!target.write(block.data(), source.gcount())) {
            break;
        }
    }
    target.close();
    if (source.bad() || !source.eof() || !target) {
        Poco::File(to).remove();
        throw Poco::FileException("can't copy to", to);
    }
}

}  // namespace vantorel
