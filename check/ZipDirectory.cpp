#include "vrk/check/ZipDirectory.h"

#include <algorithm>
#include <vector>

#include "vrk/check/ReadWindow.h"
#include "vrk/format/StreamByteOrder.h"

namespace vrk {
namespace {

constexpr std::uint64_t kLongestComment = 65535;

bool readAt(std::istream& zip, std::uint64_t offset, unsigned char* bytes, std::uint64_t count) {
    zip.clear();
    zip.seekg(static_cast<std::streamoff>(offset));
    zip.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    const bool complete = static_cast<bool>(zip);
    zip.clear();
    return complete;
}

bool fail(std::string& reason, const char* what) {
    reason = what;
    return false;
}

// Takes the zip64 end record's values, found through the locator right before the end record.
bool applyZip64(std::istream& zip, std::uint64_t endOffset, EndRecord& end, std::uint64_t& zip64Offset,
                std::string& reason) {
    unsigned char locator[kZip64LocatorBytes];
    if (endOffset < kZip64LocatorBytes ||
        !readAt(zip, endOffset - kZip64LocatorBytes, locator, sizeof locator) ||
        readLE32(locator) != kZip64LocatorSignature) {
        return fail(reason, "the zip64 end record's locator is missing");
    }
    zip64Offset = readLE64(locator + 8);
    unsigned char record[kZip64EndBytes];
    if (zip64Offset > endOffset || !readAt(zip, zip64Offset, record, sizeof record) ||
        readLE32(record) != kZip64EndSignature) {
        // A prefix moves the zip64 record too; it then sits right before the locator.
        zip64Offset = endOffset - kZip64LocatorBytes >= kZip64EndBytes
                          ? endOffset - kZip64LocatorBytes - kZip64EndBytes
                          : 0;
        if (!readAt(zip, zip64Offset, record, sizeof record) || readLE32(record) != kZip64EndSignature) {
            return fail(reason, "the zip64 end record is missing");
        }
    }
    applyZip64EndRecord(end, record);
    return true;
}

}  // namespace

bool findZipDirectory(std::istream& zip, ZipDirectoryPlace& place, std::string& reason) {
    zip.clear();
    zip.seekg(0, std::ios::end);
    const std::streamoff streamEnd = zip.tellg();
    zip.clear();
    if (streamEnd < 0) return fail(reason, "the package's size cannot be told");
    const std::uint64_t size = static_cast<std::uint64_t>(streamEnd);
    if (size < kEndBytes) return fail(reason, "not a zip archive");
    const std::uint64_t tailSize = std::min<std::uint64_t>(size, kEndBytes + kLongestComment);
    std::vector<unsigned char> tail(tailSize);
    if (!readAt(zip, size - tailSize, tail.data(), tailSize))
        return fail(reason, "the package cannot be read");
    for (std::uint64_t position = tailSize - kEndBytes + 1; position-- > 0;) {
        const unsigned char* record = tail.data() + position;
        if (readLE32(record) != kEndSignature || readLE16(record + 20) != tailSize - position - kEndBytes) {
            continue;
        }
        const std::uint64_t endOffset = size - tailSize + position;
        EndRecord end = parseEndRecord(record);
        std::uint64_t directoryEnd = endOffset;
        // The zip64 end records, when there are any, sit between the directory and the end record;
        // their values count where the end record's fields are saturated.
        unsigned char locator[4];
        const bool hasLocator = endOffset >= kZip64LocatorBytes &&
                                readAt(zip, endOffset - kZip64LocatorBytes, locator, sizeof locator) &&
                                readLE32(locator) == kZip64LocatorSignature;
        if (hasLocator || endRecordNeedsZip64(end)) {
            EndRecord zip64 = end;
            if (!applyZip64(zip, endOffset, zip64, directoryEnd, reason)) return false;
            if (end.diskNumber == 0xFFFF) end.diskNumber = zip64.diskNumber;
            if (end.directoryDisk == 0xFFFF) end.directoryDisk = zip64.directoryDisk;
            if (end.entriesOnDisk == 0xFFFF) end.entriesOnDisk = zip64.entriesOnDisk;
            if (end.entries == 0xFFFF) end.entries = zip64.entries;
            if (end.directorySize == kZip64Marker) end.directorySize = zip64.directorySize;
            if (end.directoryOffset == kZip64Marker) end.directoryOffset = zip64.directoryOffset;
        }
        if (end.diskNumber != 0 || end.directoryDisk != 0) return fail(reason, "the archive spans disks");
        if (end.directorySize > directoryEnd) return fail(reason, "the central directory's size is wrong");
        // The directory ends where the end records begin; an offset short of that start is a prefix.
        const std::uint64_t directoryStart = directoryEnd - end.directorySize;
        if (end.directoryOffset > directoryStart)
            return fail(reason, "the central directory's offset is wrong");
        place.offset = end.directoryOffset;
        place.size = end.directorySize;
        place.entries = end.entries;
        place.prefixBytes = directoryStart - end.directoryOffset;
        return true;
    }
    return fail(reason, "not a zip archive");
}

namespace {

// Calls `record(fixed, variable)` with each of the `place.entries` records of the directory (its
// fixed part, then its name and extra field) until it returns false; false with `reason` set when a
// record is missing or cut off.
template <typename Record>
bool forEachRecord(std::istream& zip, const ZipDirectoryPlace& place, std::string& reason, Record record) {
    // Memory stays the same whatever the directory's size.
    const std::uint64_t start = place.offset + place.prefixBytes;
    const std::uint64_t directoryEnd = start + place.size;
    ReadWindow window;
    // Up to the directory's end (more when a damaged size says less than the records take).
    const auto bytesAt = [&](std::uint64_t offset, std::size_t count) {
        return window.bytesAt(offset, count, directoryEnd,
                              [&zip](std::uint64_t at, unsigned char* data, std::size_t size) -> std::size_t {
                                  return readAt(zip, at, data, size) ? size : 0;
                              });
    };
    std::uint64_t offset = start;
    for (std::uint64_t index = 0; index < place.entries; ++index) {
        const unsigned char* fixed = bytesAt(offset, kCentralHeaderBytes);
        if (fixed == nullptr || readLE32(fixed) != kCentralHeaderSignature) {
            return fail(reason, "the central directory ends early");
        }
        const std::size_t nameLength = readLE16(fixed + 28);
        const std::size_t extraLength = readLE16(fixed + 30);
        const std::size_t commentLength = readLE16(fixed + 32);
        // `fixed` may move when the window does: the record's own values are taken first.
        unsigned char fixedCopy[kCentralHeaderBytes];
        std::copy(fixed, fixed + kCentralHeaderBytes, fixedCopy);
        const unsigned char* variable = bytesAt(offset + kCentralHeaderBytes, nameLength + extraLength);
        if (variable == nullptr) return fail(reason, "the central directory ends early");
        if (!record(fixedCopy, variable, offset)) break;
        offset += kCentralHeaderBytes + nameLength + extraLength + commentLength;
    }
    return true;
}

}  // namespace

bool readZipDirectory(std::istream& zip, const ZipDirectoryPlace& place,
                      const std::function<bool(const CentralHeader&)>& visit, std::string& reason) {
    return forEachRecord(
        zip, place, reason,
        [&](const unsigned char* fixed, const unsigned char* variable, std::uint64_t offset) {
            CentralHeader header = parseCentralHeader(fixed, offset);
            // A record that lacks its zip64 values keeps its 32-bit ones, as zip readers
            // take it.
            completeCentralHeader(header, variable);
            return visit(header);
        });
}

bool scanZipDirectory(std::istream& zip, const ZipDirectoryPlace& place,
                      const std::function<void(std::uint64_t, std::size_t)>& visit, std::string& reason) {
    return forEachRecord(
        zip, place, reason,
        [&](const unsigned char* fixed, const unsigned char* variable, std::uint64_t offset) {
            std::uint64_t localHeaderOffset = readLE32(fixed + 42);
            if (localHeaderOffset == kZip64Marker) {
                CentralHeader header = parseCentralHeader(fixed, offset);
                completeCentralHeader(header, variable);
                localHeaderOffset = header.localHeaderOffset;
            }
            visit(localHeaderOffset, readLE16(fixed + 28));
            return true;
        });
}

}  // namespace vrk
