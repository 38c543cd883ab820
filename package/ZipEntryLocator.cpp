/*
 * Works backwards from the end of a zip stream. findDirectory scans the tail for the end record,
 * follows it to the zip64 form when one of its fields is saturated, and yields the directory's
 * offset and entry count; locateZipEntry then walks the entries from there. The helpers share the
 * caller's stream and move its position. Damage surfaces as ZipException, which hasZipEndRecord
 * turns into false and locateZipEntry lets through.
 */
#include "package/ZipEntryLocator.h"

#include <Poco/Zip/ZipException.h>
#include <Poco/Zip/ZipFileInfo.h>

#include <algorithm>
#include <vector>

namespace vantorel {
namespace {

const std::uint64_t endRecordSize = 22;  // end of central directory without its comment
const std::uint64_t maximumCommentSize = 65535;
const std::uint64_t zip64LocatorSize = 20;
const std::uint64_t zip64EndRecordSize = 56;

// Starts at the last byte, the most significant one, and shifts the earlier ones in below it: the
// bytes 34 12 (hex) give 0x1234. The cast keeps a byte of 0x80 or more from being sign-extended
// over the higher bits.
std::uint64_t littleEndian(const char* bytes, int count) {
    std::uint64_t value = 0;
    for (int index = count - 1; index >= 0; --index) {
        value = (value << 8) | static_cast<unsigned char>(bytes[index]);
    }
    return value;
}

// Leaves the stream at its end, so a caller has to seek before reading.
std::uint64_t streamSize(std::istream& zip) {
    zip.seekg(0, std::ios::end);
    const std::streamoff size = zip.tellg();
    if (!zip || size < 0) {
        throw Poco::Zip::ZipException("can't determine the size of the package");
    }
    return static_cast<std::uint64_t>(size);
}

void readAt(std::istream& zip, std::uint64_t offset, char* bytes, std::uint64_t count) {
    // An end-of-file or fail flag left by an earlier read would make the seek or the read do
    // nothing.
    zip.clear();
    zip.seekg(static_cast<std::streamoff>(offset));
    zip.read(bytes, static_cast<std::streamsize>(count));
    if (!zip) {
        throw Poco::Zip::ZipException("the package ends early");
    }
}

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t entries = 0;
};

bool hasSignature(const char* record, char third, char fourth) {
    return record[0] == 'P' && record[1] == 'K' && record[2] == third && record[3] == fourth;
}

// The directory as the zip64 end record states it; the locator sits right before the plain end record.
Directory zip64Directory(std::istream& zip, std::uint64_t endRecordOffset) {
    char locator[zip64LocatorSize];
    // Checked before the unsigned subtraction below, which would wrap to a huge offset.
    if (endRecordOffset < zip64LocatorSize) {
        throw Poco::Zip::ZipException("zip64 locator missing");
    }
    readAt(zip, endRecordOffset - zip64LocatorSize, locator, zip64LocatorSize);
    if (!hasSignature(locator, 6, 7)) {
        throw Poco::Zip::ZipException("zip64 locator missing");
    }
    char record[zip64EndRecordSize];
    readAt(zip, littleEndian(locator + 8, 8), record, zip64EndRecordSize);
    if (!hasSignature(record, 6, 6)) {
        throw Poco::Zip::ZipException("zip64 end record missing");
    }
    return Directory{littleEndian(record + 48, 8), littleEndian(record + 32, 8)};
}

// The end-of-central-directory record is the last signature whose comment reaches exactly to the
// end of the file; it states the directory's offset and entry count (or defers to its zip64 form).
Directory findDirectory(std::istream& zip) {
    const std::uint64_t size = streamSize(zip);
    if (size < endRecordSize) {
        throw Poco::Zip::ZipException("not a zip file");
    }
    // The comment length is a 16-bit field, so the record starts within the last 22 + 65535 =
    // 65557 bytes.
    const std::uint64_t tailSize = std::min(size, endRecordSize + maximumCommentSize);
    std::vector<char> tail(tailSize);
    readAt(zip, size - tailSize, tail.data(), tailSize);
    // Runs from the last position where a whole record fits down to 0; testing before the
    // decrement keeps the unsigned counter from wrapping inside the loop.
    for (std::uint64_t position = tailSize - endRecordSize + 1; position-- > 0;) {
        const char* record = tail.data() + position;
        // Signature bytes inside a comment are passed over by the length test: in a tail of 100
        // bytes, a record at 70 must state a comment of 100 - 70 - 22 = 8 bytes.
        if (!hasSignature(record, 5, 6) ||
            littleEndian(record + 20, 2) != tailSize - position - endRecordSize) {
            continue;
        }
        const Directory directory{littleEndian(record + 16, 4), littleEndian(record + 10, 2)};
        // A field with all bits set means the real value did not fit and stands in the zip64
        // record.
        if (directory.offset == 0xFFFFFFFFu || directory.entries == 0xFFFFu ||
            littleEndian(record + 12, 4) == 0xFFFFFFFFu) {
            return zip64Directory(zip, size - tailSize + position);
        }
        return directory;
    }
    throw Poco::Zip::ZipException("no central directory: not a zip file");
}

}  // namespace

bool hasZipEndRecord(std::istream& zip) {
    try {
        findDirectory(zip);
        return true;
    } catch (const Poco::Exception&) {
        return false;
    }
}

bool locateZipEntry(std::istream& zip, const std::string& name, ZipEntryLocation& location) {
    const Directory directory = findDirectory(zip);
    zip.clear();
    zip.seekg(static_cast<std::streamoff>(directory.offset));
    bool found = false;
    // Every directory entry takes at least 46 bytes, so a damaged count ends at the end of the stream.
    for (std::uint64_t index = 0; index < directory.entries; ++index) {
        // Constructing the entry also moves the stream on to the next one, so it happens before
        // the name is compared.
        const Poco::Zip::ZipFileInfo entry(zip, false);
        if (!zip) {
            throw Poco::Zip::ZipException("the central directory ends early");
        }
        if (entry.getFileName() != name) {
            continue;
        }
        // The walk goes on after a match so that a second entry of the same name is noticed.
        if (found) {
            throw Poco::Zip::ZipException("entry present twice", name);
        }
        found = true;
        location.localHeaderOffset = entry.getOffset();
        location.uncompressedSize = entry.getUncompressedSize();
    }
    return found;
}

}  // namespace vantorel
