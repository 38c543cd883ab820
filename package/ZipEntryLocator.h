#ifndef VANTOREL_PACKAGE_ZIPENTRYLOCATOR_H
#define VANTOREL_PACKAGE_ZIPENTRYLOCATOR_H
// Finds one entry of a zip file through its central directory, the one record every valid zip keeps
// of all its entries with their real sizes and places, so the rest of the archive (which may be
// gigabytes of scene data) is never read. The records are read by the vrk library's zip reader
// (check/ZipDirectory.h), the one the package check uses.

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "platform/Result.h"

namespace vantorel {

// Where an entry lies and how large it is once inflated, as the central directory records them.
struct ZipEntryLocation {
    std::uint64_t localHeaderOffset = 0;
    std::uint64_t uncompressedSize = 0;
};

// Looks `name` up (exact, case-sensitive, whole stored name) in the central directory of the zip in
// `zip` (seekable, binary). Reads the end-of-central-directory record (and its zip64 form when the
// archive needs it) and the directory entries only. Returns the entry's location, or nothing when no
// entry has that name; a FileUnreadable status, saying why, when the stream holds no readable zip
// directory or the name is present twice. Never throws.
Result<std::optional<ZipEntryLocation>> locateZipEntry(std::istream& zip, const std::string& name);

// True when `zip` (seekable, binary) ends in a zip archive's end-of-central-directory record (and its
// zip64 form holds together when the archive needs one): what tells a zip archive from other data
// without reading its entries. Never throws.
bool hasZipEndRecord(std::istream& zip);

}  // namespace vantorel

#endif  // VANTOREL_PACKAGE_ZIPENTRYLOCATOR_H
