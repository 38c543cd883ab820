// ZipStructure: the records of a zip archive, parsed from their bytes, and the rules for entry names.
#ifndef VRK_CHECK_ZIPSTRUCTURE_H
#define VRK_CHECK_ZIPSTRUCTURE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrk {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kDataDescriptorSignature = 0x08074b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;

constexpr std::size_t kLocalHeaderBytes = 30;    // before the name and extra field
constexpr std::size_t kCentralHeaderBytes = 46;  // before the name, extra field and comment
constexpr std::size_t kZip64EndBytes = 56;       // before its extensible data
constexpr std::size_t kZip64LocatorBytes = 20;
constexpr std::size_t kEndBytes = 22;  // before the comment

/// Compression methods.
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodShrunk = 1;
constexpr std::uint16_t kMethodImploded = 6;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kMethodDeflate64 = 9;
constexpr std::uint16_t kMethodBzip2 = 12;
constexpr std::uint16_t kMethodLzma = 14;
constexpr std::uint16_t kFlagEncrypted = 1;
constexpr std::uint16_t kFlagDataDescriptor = 8;
/// The name (and comment) are UTF-8; without it they are code page 437.
constexpr std::uint16_t kFlagUtf8 = 0x800;
/// A 32-bit size or offset of this value (a 16-bit count of 0xFFFF) says: see the zip64 record.
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
/// The newest version of the format (6.3) whose entries zip readers read; an entry that needs a newer
/// one they refuse.
constexpr unsigned kNewestVersionNeeded = 63;
/// The newest version unzip reads (4.6: bzip2); it leaves out entries that need more.
constexpr unsigned kVersionUnzipReads = 46;

/// A local file header. Sizes come from the zip64 extra field when the 32-bit fields say so.
struct LocalHeader {
    std::uint64_t offset = 0;         // of the signature, in the package
    std::uint16_t versionNeeded = 0;  // times 10 in the low byte: 20 is 2.0
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    bool zip64 = false;  // it has a zip64 extra field (and a data descriptor has 8-byte sizes)
    std::uint64_t zip64CompressedSize = 0;  // the zip64 extra field's values, when there is one
    std::uint64_t zip64UncompressedSize = 0;
    std::string name;
    /// The header said its sizes follow the data, but they were taken from the central directory:
    /// the data is read by them, and a data descriptor after it is passed over.
    bool descriptorAfterKnownSizes = false;
    /// The sizes point to a zip64 extra field that is not there: they are the directory's.
    bool sizesMissing = false;
    /// The central directory's record of the entry, when it was read before the entries.
    bool hasDirectory = false;
    std::uint64_t directoryCompressedSize = 0;
    std::uint64_t directoryUncompressedSize = 0;
    bool sizesFollowData() const { return (flags & kFlagDataDescriptor) != 0 && !descriptorAfterKnownSizes; }
    std::size_t size() const { return kLocalHeaderBytes + nameLength + extraLength; }
};

/// A central directory file header.
struct CentralHeader {
    std::uint64_t offset = 0;  // of the signature, in the package
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    std::uint64_t localHeaderOffset = 0;
    std::uint32_t diskNumber = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;
    std::string name;
    std::size_t size() const { return kCentralHeaderBytes + nameLength + extraLength + commentLength; }
};

/// The end of central directory record, with the zip64 end record's values filled in where the
/// 32-bit fields point there.
struct EndRecord {
    std::uint32_t diskNumber = 0;
    std::uint32_t directoryDisk = 0;
    std::uint64_t entriesOnDisk = 0;
    std::uint64_t entries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;
    std::uint16_t commentLength = 0;
};

/// Parses the fixed part of a local header (`bytes` holds `kLocalHeaderBytes`); `name` and the zip64
/// sizes need `completeLocalHeader`.
LocalHeader parseLocalHeader(const unsigned char* bytes, std::uint64_t offset);
/// Takes the name and, where the sizes say so, the zip64 sizes from the name and extra field that
/// follow the fixed part (`variable` holds `nameLength + extraLength` bytes). False when the zip64
/// sizes are needed but missing.
bool completeLocalHeader(LocalHeader& header, const unsigned char* variable);

/// True when the extra area (`length` bytes at `extra`) is a run of complete fields (id, length,
/// data); up to 3 bytes of padding may end it, as aligning writers leave.
bool extraFieldsWellFormed(const unsigned char* extra, std::size_t length);

/// Parses the fixed part of a central header (`kCentralHeaderBytes`).
CentralHeader parseCentralHeader(const unsigned char* bytes, std::uint64_t offset);
/// As `completeLocalHeader`, for the name and the zip64 sizes, offset and disk of a central header.
bool completeCentralHeader(CentralHeader& header, const unsigned char* variable);
/// As `completeCentralHeader`, leaving `header.name` as it is (for a caller that takes the name's
/// bytes from `variable` itself, or only when it needs them).
bool completeCentralHeaderValues(CentralHeader& header, const unsigned char* variable);

/// Parses an end record (`kEndBytes`).
EndRecord parseEndRecord(const unsigned char* bytes);
/// True when some field of the end record says the zip64 end record holds its value.
bool endRecordNeedsZip64(const EndRecord& end);
/// Takes the values of a zip64 end record (`kZip64EndBytes`) into `end`.
void applyZip64EndRecord(EndRecord& end, const unsigned char* bytes);

/// How an entry name could write outside the folder it is unpacked into.
enum class NameRisk { None, Absolute, ClimbsOut };
NameRisk nameRisk(std::string_view name);

}  // namespace vrk

#endif  // VRK_CHECK_ZIPSTRUCTURE_H
