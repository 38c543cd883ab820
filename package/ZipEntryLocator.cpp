#include "package/ZipEntryLocator.h"

#include <Poco/Zip/ZipException.h>

#include "check/ZipDirectory.h"

namespace vantorel {

bool hasZipEndRecord(std::istream& zip) {
    vrk::ZipDirectoryPlace place;
    std::string reason;
    return vrk::findZipDirectory(zip, place, reason);
}

bool locateZipEntry(std::istream& zip, const std::string& name, ZipEntryLocation& location) {
    vrk::ZipDirectoryPlace place;
    std::string reason;
    if (!vrk::findZipDirectory(zip, place, reason)) throw Poco::Zip::ZipException(reason);
    bool found = false;
    bool twice = false;
    const bool read = vrk::readZipDirectory(
        zip, place,
        [&](const vrk::CentralHeader& entry) {
            if (entry.name != name) return true;
            if (found) {
                twice = true;
                return false;
            }
            found = true;
            location.localHeaderOffset = entry.localHeaderOffset + place.prefixBytes;
            location.uncompressedSize = entry.uncompressedSize;
            return true;
        },
        reason);
    if (twice) throw Poco::Zip::ZipException("entry present twice", name);
    if (!read) throw Poco::Zip::ZipException(reason);
    return found;
}

}  // namespace vantorel
