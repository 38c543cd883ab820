#include "vrk/check/ZipStructure.h"

#include "vrk/format/StreamByteOrder.h"

namespace vrk {
namespace {

constexpr std::uint16_t kZip64ExtraId = 0x0001;

// Finds the zip64 extra field in an extra area; null when there is none (or it is cut off).
const unsigned char* findZip64Extra(const unsigned char* extra, std::size_t length,
                                    std::size_t& fieldLength) {
    std::size_t position = 0;
    while (length - position >= 4) {
        const std::uint16_t id = readLE16(extra + position);
        const std::uint16_t size = readLE16(extra + position + 2);
        if (size > length - position - 4) return nullptr;
        if (id == kZip64ExtraId) {
            fieldLength = size;
            return extra + position + 4;
        }
        position += 4 + size;
    }
    return nullptr;
}

// Reads the next 64-bit value of a zip64 extra field into `value`; false when the field is too short.
bool takeZip64Value(const unsigned char* field, std::size_t fieldLength, std::size_t& used,
                    std::uint64_t& value) {
    if (fieldLength - used < 8) return false;
    value = readLE64(field + used);
    used += 8;
    return true;
}

}  // namespace

LocalHeader parseLocalHeader(const unsigned char* bytes, std::uint64_t offset) {
    LocalHeader header;
    header.offset = offset;
    header.versionNeeded = readLE16(bytes + 4);
    header.flags = readLE16(bytes + 6);
    header.method = readLE16(bytes + 8);
    header.crc = readLE32(bytes + 14);
    header.compressedSize = readLE32(bytes + 18);
    header.uncompressedSize = readLE32(bytes + 22);
    header.nameLength = readLE16(bytes + 26);
    header.extraLength = readLE16(bytes + 28);
    return header;
}

bool completeLocalHeader(LocalHeader& header, const unsigned char* variable) {
    header.name.assign(reinterpret_cast<const char*>(variable), header.nameLength);
    std::size_t fieldLength = 0;
    const unsigned char* field =
        findZip64Extra(variable + header.nameLength, header.extraLength, fieldLength);
    const bool needed = header.compressedSize == kZip64Marker || header.uncompressedSize == kZip64Marker;
    if (field == nullptr) return !needed;
    // A local zip64 field holds both sizes, uncompressed first.
    std::size_t used = 0;
    std::uint64_t uncompressed = 0;
    std::uint64_t compressed = 0;
    if (!takeZip64Value(field, fieldLength, used, uncompressed) ||
        !takeZip64Value(field, fieldLength, used, compressed)) {
        return !needed;
    }
    header.zip64 = true;
    header.zip64UncompressedSize = uncompressed;
    header.zip64CompressedSize = compressed;
    if (needed) {
        header.uncompressedSize = uncompressed;
        header.compressedSize = compressed;
    }
    return true;
}

bool extraFieldsWellFormed(const unsigned char* extra, std::size_t length) {
    std::size_t position = 0;
    while (length - position >= 4) {
        const std::size_t size = readLE16(extra + position + 2);
        if (size > length - position - 4) return false;
        position += 4 + size;
    }
    return true;
}

CentralHeader parseCentralHeader(const unsigned char* bytes, std::uint64_t offset) {
    CentralHeader header;
    header.offset = offset;
    header.versionNeeded = readLE16(bytes + 6);
    header.flags = readLE16(bytes + 8);
    header.method = readLE16(bytes + 10);
    header.crc = readLE32(bytes + 16);
    header.compressedSize = readLE32(bytes + 20);
    header.uncompressedSize = readLE32(bytes + 24);
    header.nameLength = readLE16(bytes + 28);
    header.extraLength = readLE16(bytes + 30);
    header.commentLength = readLE16(bytes + 32);
    header.diskNumber = readLE16(bytes + 34);
    header.localHeaderOffset = readLE32(bytes + 42);
    return header;
}

bool completeCentralHeader(CentralHeader& header, const unsigned char* variable) {
    header.name.assign(reinterpret_cast<const char*>(variable), header.nameLength);
    return completeCentralHeaderValues(header, variable);
}

bool completeCentralHeaderValues(CentralHeader& header, const unsigned char* variable) {
    std::size_t fieldLength = 0;
    const unsigned char* field =
        findZip64Extra(variable + header.nameLength, header.extraLength, fieldLength);
    // Only the values whose 32-bit (16-bit for the disk) field is saturated are there, in this order.
    std::size_t used = 0;
    std::uint64_t value = 0;
    const auto take = [&](bool saturated, std::uint64_t& target) {
        if (!saturated) return true;
        if (field == nullptr || !takeZip64Value(field, fieldLength, used, value)) return false;
        target = value;
        return true;
    };
    if (!take(header.uncompressedSize == kZip64Marker, header.uncompressedSize) ||
        !take(header.compressedSize == kZip64Marker, header.compressedSize) ||
        !take(header.localHeaderOffset == kZip64Marker, header.localHeaderOffset)) {
        return false;
    }
    if (header.diskNumber == 0xFFFF) {
        if (field == nullptr || fieldLength - used < 4) return false;
        header.diskNumber = readLE32(field + used);
    }
    return true;
}

EndRecord parseEndRecord(const unsigned char* bytes) {
    EndRecord end;
    end.diskNumber = readLE16(bytes + 4);
    end.directoryDisk = readLE16(bytes + 6);
    end.entriesOnDisk = readLE16(bytes + 8);
    end.entries = readLE16(bytes + 10);
    end.directorySize = readLE32(bytes + 12);
    end.directoryOffset = readLE32(bytes + 16);
    end.commentLength = readLE16(bytes + 20);
    return end;
}

bool endRecordNeedsZip64(const EndRecord& end) {
    return end.diskNumber == 0xFFFF || end.directoryDisk == 0xFFFF || end.entriesOnDisk == 0xFFFF ||
           end.entries == 0xFFFF || end.directorySize == kZip64Marker || end.directoryOffset == kZip64Marker;
}

void applyZip64EndRecord(EndRecord& end, const unsigned char* bytes) {
    end.diskNumber = readLE32(bytes + 16);
    end.directoryDisk = readLE32(bytes + 20);
    end.entriesOnDisk = readLE64(bytes + 24);
    end.entries = readLE64(bytes + 32);
    end.directorySize = readLE64(bytes + 40);
    end.directoryOffset = readLE64(bytes + 48);
}

NameRisk nameRisk(std::string_view name) {
    const bool driveLetter = name.size() >= 2 && name[1] == ':' &&
                             ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if ((!name.empty() && (name[0] == '/' || name[0] == '\\')) || driveLetter) return NameRisk::Absolute;
    // A ".." component, with either separator: looked for in one pass (a package may name millions).
    std::size_t componentLength = 0;
    bool allDots = true;
    for (const char c : name) {
        if (c == '/' || c == '\\') {
            if (allDots && componentLength == 2) return NameRisk::ClimbsOut;
            componentLength = 0;
            allDots = true;
        } else {
            ++componentLength;
            allDots = allDots && c == '.';
        }
    }
    if (allDots && componentLength == 2) return NameRisk::ClimbsOut;
    return NameRisk::None;
}

}  // namespace vrk
