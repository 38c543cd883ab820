/*
 * Looks a name up in two steps: findZipDirectory fills `place`, then readZipDirectory walks the
 * central headers from there and calls back for an entry.
 */
#include "package/ZipEntryLocator.h"

#include "vrk/check/ZipDirectory.h"

namespace vantorel {

bool hasZipEndRecord(std::istream& zip) {
    vrk::ZipDirectoryPlace place;
    std::string reason;
    return vrk::findZipDirectory(zip, place, reason);
}

Result<std::optional<ZipEntryLocation>> locateZipEntry(std::istream& zip, const std::string& name) {
    vrk::ZipDirectoryPlace place;
    std::string reason;
    if (!vrk::findZipDirectory(zip, place, reason)) return Status::failure(Status::FileUnreadable, reason);
    ZipEntryLocation location;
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
            // The walk goes on after a match, since a second entry of the same name must turn the
            // result into a failure.
            found = true;
            // The caller seeks the stream to this value, so the prefix is added: recorded offset 0
            // behind 100 prefix bytes gives 100.
            location.localHeaderOffset = entry.localHeaderOffset + place.prefixBytes;
            location.uncompressedSize = entry.uncompressedSize;
            return true;
        },
        reason);
    if (twice) return Status::failure(Status::FileUnreadable, "entry present twice: " + name);
    if (!read) return Status::failure(Status::FileUnreadable, reason);
    if (!found) return std::optional<ZipEntryLocation>();
    return std::optional<ZipEntryLocation>(location);
}

}  // namespace vantorel
