// ZipDirectory: a zip archive's central directory read from a seekable stream, without reading the
// entries' data: what finds one entry of a package that may hold gigabytes of scene data.
#ifndef VRK_CHECK_ZIPDIRECTORY_H
#define VRK_CHECK_ZIPDIRECTORY_H

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "vrk/check/ZipStructure.h"

namespace vrk {

/// Where a central directory lies, as the end record (and its zip64 form) gives it.
struct ZipDirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
    /// Bytes before the archive (a self-extractor's program): the records' offsets count from the
    /// archive's start, so they are found this many bytes further on in the stream.
    std::uint64_t prefixBytes = 0;
};

/// Finds the end record of the zip archive in `zip` (seekable, binary; read from its start to its
/// end, its position afterwards unspecified): the last end record signature whose comment reaches
/// exactly to the end, with its zip64 end record when a field of it says so, as the zip readers users
/// have read them (an archive behind a prefix is found). Returns false with `reason` set (one phrase,
/// "not a zip archive", "the zip64 end record is missing", ...) when there is none or the records do
/// not hold together. Throws nothing; the stream's state is cleared.
bool findZipDirectory(std::istream& zip, ZipDirectoryPlace& place, std::string& reason);

/// Reads the `place.entries` records of the central directory of `zip`, each completed with its name
/// and zip64 values, and calls `visit` with each in order (`offset`: the record's place in the stream;
/// `localHeaderOffset`: as recorded, so the local header is at it plus `place.prefixBytes`); `visit`
/// returns false to stop early.
/// Returns false with `reason` set when a record is missing or cut off (one that lacks a zip64 value
/// keeps the 32-bit one, as zip readers take it). Every record is at least 46 bytes, so a damaged count ends
/// at the stream's end.
bool readZipDirectory(std::istream& zip, const ZipDirectoryPlace& place,
                      const std::function<bool(const CentralHeader&)>& visit, std::string& reason);
/// As `readZipDirectory`, for a quick first look at a directory of millions of records: `visit` is
/// called with each record's local header offset (its zip64 value where the 32-bit one is
/// saturated) and name length only, and no record is made (no name copied).
bool scanZipDirectory(
    std::istream& zip, const ZipDirectoryPlace& place,
    const std::function<void(std::uint64_t localHeaderOffset, std::size_t nameLength)>& visit,
    std::string& reason);

}  // namespace vrk

#endif  // VRK_CHECK_ZIPDIRECTORY_H
