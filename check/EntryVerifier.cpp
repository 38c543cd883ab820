#include "vrk/check/EntryVerifier.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#ifdef VRK_CHECK_LIBDEFLATE
#include <libdeflate.h>
#endif

#include "vrk/check/Crc32.h"
#include "vrk/check/ParallelChecksum.h"

namespace vrk {
namespace {

constexpr std::size_t kOutputBytes = 256 * 1024;
// Deflate cannot expand data more than about 1032 to 1; a declared size beyond that is not believed
// when reserving memory.
constexpr std::uint64_t kMostInflation = 1032;
constexpr std::size_t kMagicBytes = 4;
constexpr std::size_t kLongestDescriptor = 24;  // signature, CRC-32, two 64-bit sizes
// Deflated entries from this size on are looked into first: a scene or task file among them is
// decoded whole (smaller ones stream, their first bytes decide as they come).
constexpr std::uint64_t kLookIntoFrom = 64 * 1024;
const char kTaskEntry[] = "CRTask";
// Stored data from this size on is checksummed by several threads at once, where it can be.
constexpr std::uint64_t kAsideFrom = 16 << 20;

bool startsWithOurMagic(const unsigned char* bytes) {
    return std::memcmp(bytes, "zcrm", kMagicBytes) == 0 || std::memcmp(bytes, "zcrt", kMagicBytes) == 0;
}

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%08x", static_cast<unsigned>(value));
    return text;
}

// A size field of a data descriptor: 8 bytes after a zip64 local header, 4 otherwise.
std::uint64_t readSizeField(const unsigned char* bytes, std::size_t sizeBytes) {
    return sizeBytes == 8 ? readLE64(bytes) : readLE32(bytes);
}

// The most bytes an entry's data can become, as far as its local header tells: memory is never
// reserved beyond it (0 when the sizes follow the data).
std::uint64_t mostBytesOf(const LocalHeader& header) {
    if (header.sizesFollowData()) return 0;
    if (header.method == kMethodStored) return std::min(header.uncompressedSize, header.compressedSize);
    const bool overflows = header.compressedSize > std::numeric_limits<std::uint64_t>::max() / kMostInflation;
    return overflows ? header.uncompressedSize
                     : std::min(header.uncompressedSize, header.compressedSize * kMostInflation);
}

}  // namespace

// The uncompressed bytes as they come: counted, checksummed, and kept when the entry is a scene or
// task file (decided by its first bytes) or asked for.
class EntryVerifier::Content {
  public:
    Content(bool holdAlways, std::uint64_t holdLimit, std::uint64_t reserve)
        : holdAlways_(holdAlways), holdLimit_(holdLimit), reserve_(std::min(reserve, holdLimit)) {}

    void take(const unsigned char* bytes, std::size_t count) {
        crc_ = crc32Of(crc_, bytes, count);
        bytes_ += count;
        if (!holding_) return;
        if (held_.size() + count > holdLimit_) {
            std::string().swap(held_);
            holding_ = false;
            overLimit_ = true;
            return;
        }
        if (held_.size() < kMagicBytes) {
            // The first bytes decide whether the rest is kept: most entries' bytes are not.
            const std::size_t head = std::min(count, kMagicBytes - held_.size());
            held_.append(reinterpret_cast<const char*>(bytes), head);
            if (held_.size() >= kMagicBytes) decide();
            if (!holding_) return;
            bytes += head;
            count -= head;
        }
        held_.append(reinterpret_cast<const char*>(bytes), count);
    }

    // Takes all of the entry's uncompressed bytes at once (none were taken before), without copying;
    // `crc` is theirs.
    void takeWhole(std::string&& bytes, std::uint32_t crc) {
        crc_ = crc;
        bytes_ = bytes.size();
        held_ = std::move(bytes);
        reserve_ = 0;
        if (held_.size() >= kMagicBytes) decide();
    }

    // Takes the entry's bytes as checksummed elsewhere (none were taken before): none are kept.
    void takeChecksummed(std::uint32_t crc, std::uint64_t count) {
        crc_ = crc;
        bytes_ = count;
        holding_ = false;
        std::string().swap(held_);
    }

    bool holdsAlways() const { return holdAlways_; }

    // Called at the data's end: an entry shorter than a magic is kept only when asked for.
    void finish() {
        // (An empty one, as most are, has no memory to give back.)
        if (holding_ && held_.size() < kMagicBytes && !holdAlways_ &&
            held_.capacity() > std::string().capacity())
            std::string().swap(held_);
        else if (holding_ && held_.size() < kMagicBytes && !holdAlways_)
            held_.clear();
    }

    std::uint32_t crc() const { return crc_; }
    std::uint64_t bytes() const { return bytes_; }
    bool overLimit() const { return overLimit_; }
    std::string& held() { return held_; }

  private:
    void decide() {
        const bool fileOfOurs =
            held_.compare(0, kMagicBytes, "zcrm") == 0 || held_.compare(0, kMagicBytes, "zcrt") == 0;
        if (fileOfOurs || holdAlways_) {
            if (reserve_ > held_.size()) held_.reserve(static_cast<std::size_t>(reserve_));
            return;
        }
        std::string().swap(held_);
        holding_ = false;
    }

    bool holdAlways_;
    std::uint64_t holdLimit_;
    std::uint64_t reserve_;
    bool holding_ = true;
    bool overLimit_ = false;
    std::uint32_t crc_ = 0;
    std::uint64_t bytes_ = 0;
    std::string held_;
};

EntryVerifier::EntryVerifier(ByteSource& source, CheckReport& report, std::uint64_t holdLimit,
                             const PackageReadAt& readAt, unsigned threads)
    : source_(source),
      report_(report),
      holdLimit_(holdLimit),
      readAt_(readAt),
      threads_(threads),
      output_(new unsigned char[kOutputBytes]) {
#ifdef VRK_CHECK_LIBDEFLATE
    wholeDecoder_ = libdeflate_alloc_decompressor();
#endif
}

EntryVerifier::~EntryVerifier() {
#ifdef VRK_CHECK_LIBDEFLATE
    if (wholeDecoder_ != nullptr) libdeflate_free_decompressor(wholeDecoder_);
#endif
}

EntryData EntryVerifier::verify(const LocalHeader& header, bool holdAlways) {
    EntryData data;
    data.recordedCrc = header.crc;
    data.recordedCompressedSize = header.compressedSize;
    data.recordedUncompressedSize = header.uncompressedSize;
    Content content(holdAlways, holdLimit_, mostBytesOf(header));
    if ((header.flags & kFlagEncrypted) == 0 && !isZipMethod(header.method)) {
        report_.error(
            "method", header.name,
            "uses compression method " + std::to_string(header.method) + ", which no zip reader knows",
            CheckOffsetBase::Package, header.offset);
        skipData(header, data);
        return data;
    }
    if ((header.flags & kFlagEncrypted) != 0 || !canDecodeMethod(header.method)) {
        skipUnreadable(header, data);
        return data;
    }
    const bool sizesKnown = !header.sizesFollowData();
    if (header.method == kMethodStored) {
        if (sizesKnown) {
            readStored(header, content, data);
        } else {
            readStoredUntilDescriptor(header, content, data);
        }
    } else {
        inflateData(header, content, data);
    }
    content.finish();
    data.uncompressedBytes = content.bytes();
    if (content.overLimit()) {
        report_.warning(
            "too-large", header.name,
            "is larger than the " + std::to_string(holdLimit_) +
                " bytes that are held to check a scene or task file: its contents are not checked",
            CheckOffsetBase::Package, header.offset);
    }
    if (header.method == kMethodStored) data.compressedBytes = content.bytes();
    if (data.complete) compareWithRecord(header, content, data);
    if (data.complete && header.descriptorAfterKnownSizes) passDescriptor(header, data);
    data.held = std::move(content.held());
    data.heldWhole = data.complete && !content.overLimit();
    return data;
}

void EntryVerifier::skipUnreadable(const LocalHeader& header, EntryData& data) {
    // Readable by others, maybe (with a password, or a method this build cannot decode): not damage.
    const bool encrypted = (header.flags & kFlagEncrypted) != 0;
    report_.warning("unverifiable", header.name,
                    encrypted ? "is encrypted: its data cannot be verified"
                              : "is compressed with " + methodName(header.method) +
                                    ", which cannot be verified here: its data is not checked",
                    CheckOffsetBase::Package, header.offset);
    skipData(header, data);
}

void EntryVerifier::skipData(const LocalHeader& header, EntryData& data) {
    if (header.sizesFollowData()) {
        data.lost = true;
    } else if (source_.skip(header.compressedSize) < header.compressedSize) {
        cutOff(header);
    } else if (header.descriptorAfterKnownSizes) {
        passDescriptor(header, data);
    }
}

// The data descriptor after data read by the sizes the central directory gave: with or without its
// signature, with 4- or 8-byte sizes, it must hold those values.
void EntryVerifier::passDescriptor(const LocalHeader& header, EntryData& data) {
    const std::size_t readable = source_.fill(kLongestDescriptor);
    const unsigned char* bytes = source_.data();
    for (const std::size_t start : {std::size_t(4), std::size_t(0)}) {
        if (start == 4 && (readable < 4 || readLE32(bytes) != kDataDescriptorSignature)) continue;
        for (const std::size_t sizeBytes : {std::size_t(8), std::size_t(4)}) {
            const std::size_t length = start + 4 + 2 * sizeBytes;
            if (readable < length) continue;
            if (readLE32(bytes + start) == header.crc &&
                readSizeField(bytes + start + 4, sizeBytes) == header.compressedSize &&
                readSizeField(bytes + start + 4 + sizeBytes, sizeBytes) == header.uncompressedSize) {
                source_.consume(length);
                return;
            }
        }
    }
    // The zip readers do not look into it; but a header that promises one where the next record
    // starts makes unzip take that record's bytes as the entry's, overlapping what follows.
    const std::uint32_t next = readable >= 4 ? readLE32(bytes) : 0;
    if (readable < 4 || next == kLocalHeaderSignature || next == kCentralHeaderSignature) {
        report_.error("descriptor", header.name, "the data descriptor the local header promises is not there",
                      CheckOffsetBase::Package, source_.offset());
    } else {
        report_.warning(
            "descriptor", header.name,
            "the data descriptor after the data does not hold the central directory's CRC-32 and sizes",
            CheckOffsetBase::Package, source_.offset());
    }
    data.lost = true;
}

void EntryVerifier::readStored(const LocalHeader& header, Content& content, EntryData& data) {
    if (readStoredAside(header, content)) {
        data.complete = true;
        return;
    }
    std::uint64_t left = header.compressedSize;
    while (left > 0 && source_.fillSome() > 0) {
        const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(left, source_.available()));
        content.take(source_.data(), step);
        source_.consume(step);
        left -= step;
    }
    if (left > 0) return cutOff(header);
    data.complete = true;
}

// Long stored data that is not kept: checksummed by several threads reading it elsewhere, then
// passed over by seeking. False, with nothing read, when it is to be read in order (short, kept, or
// not readable so: then the reads in order say what is wrong).
bool EntryVerifier::readStoredAside(const LocalHeader& header, Content& content) {
    const std::uint64_t size = header.compressedSize;
    if (!readAt_ || threads_ < 2 || size < kAsideFrom || content.holdsAlways()) return false;
    if (source_.fill(kMagicBytes) < kMagicBytes || startsWithOurMagic(source_.data())) return false;
    const std::optional<std::uint32_t> crc = parallelCrc32(readAt_, source_.offset(), size, threads_);
    if (!crc) return false;
    // The bytes were there a moment ago: a package cut meanwhile ends at the next header.
    source_.skipBySeeking(size);
    content.takeChecksummed(*crc, size);
    return true;
}

// Stored data whose sizes follow it: the data ends where a data descriptor follows whose sizes
// match the bytes so far and whose CRC-32 matches theirs.
void EntryVerifier::readStoredUntilDescriptor(const LocalHeader& header, Content& content, EntryData& data) {
    const std::size_t sizeBytes = header.zip64 ? 8 : 4;
    const std::size_t descriptorBytes = 4 + 4 + 2 * sizeBytes;
    for (;;) {
        const std::size_t readable = source_.fill(source_.capacity());
        if (readable < descriptorBytes) break;
        const unsigned char* bytes = source_.data();
        const std::size_t searchable = readable - descriptorBytes + 1;
        std::size_t position = 0;
        for (; position < searchable; ++position) {
            if (bytes[position] != 'P' || readLE32(bytes + position) != kDataDescriptorSignature) continue;
            const std::uint64_t length = content.bytes() + position;
            const unsigned char* fields = bytes + position + 4;
            const std::uint64_t compressed = readSizeField(fields + 4, sizeBytes);
            const std::uint64_t uncompressed = readSizeField(fields + 4 + sizeBytes, sizeBytes);
            if (compressed != length || uncompressed != length) continue;
            if (crc32Of(content.crc(), bytes, position) != readLE32(fields)) continue;
            content.take(bytes, position);
            source_.consume(position + descriptorBytes);
            data.recordedCrc = readLE32(fields);
            data.recordedCompressedSize = compressed;
            data.recordedUncompressedSize = uncompressed;
            data.complete = true;
            return;
        }
        content.take(bytes, position);
        source_.consume(position);
    }
    report_.error("cut-off", header.name, "stored data without sizes has no data descriptor after it",
                  CheckOffsetBase::Package, header.offset);
    data.lost = true;
}

// Feeds the entry's compressed bytes to its decoder (all of them up to `outcome.inputLeft`, or until
// the compressed stream ends) and hands the output to `content`.
void EntryVerifier::inflateInput(const LocalHeader& header, Content& content, EntryDecoder& decoder,
                                 InflateOutcome& outcome) {
    using Status = EntryDecoder::Status;
    const bool sizesKnown = !header.sizesFollowData();
    while (outcome.status == Status::Ok && outcome.inputLeft > 0 && source_.fillSome() > 0) {
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(outcome.inputLeft, source_.available()));
        std::size_t used = 0;
        for (;;) {
            std::size_t consumed = 0;
            std::size_t produced = 0;
            outcome.status = decoder.decode(source_.data() + used, chunk - used, output_.get(), kOutputBytes,
                                            consumed, produced);
            used += consumed;
            // Data beyond the declared size is decoded too (its CRC-32 decides whether the entry is
            // whole, as for the zip readers, which go by it); the compressed size bounds the work.
            if (sizesKnown &&
                produced > header.uncompressedSize - std::min(header.uncompressedSize, content.bytes())) {
                outcome.tooLong = true;
            }
            content.take(output_.get(), produced);
            const bool progress = consumed > 0 || produced > 0;
            if (outcome.status != Status::Ok || !progress || (used == chunk && produced < kOutputBytes))
                break;
        }
        source_.consume(used);
        outcome.inputLeft -= used;
    }
    if (outcome.status == Status::Damaged) outcome.message = decoder.message();
}

void EntryVerifier::inflateData(const LocalHeader& header, Content& content, EntryData& data) {
    using Status = EntryDecoder::Status;
    const bool sizesKnown = !header.sizesFollowData();
    InflateOutcome outcome;
    outcome.inputLeft = sizesKnown ? header.compressedSize : std::numeric_limits<std::uint64_t>::max();
    if (!inflateWhole(header, content, outcome)) {
        const std::unique_ptr<EntryDecoder> decoder =
            makeEntryDecoder(header.method, header.flags, header.uncompressedSize, sizesKnown);
        inflateInput(header, content, *decoder, outcome);
    }
    if (!reportInflation(header, outcome)) return;
    if (outcome.status == Status::End) {
        if (!sizesKnown) {
            const std::uint64_t consumed = std::numeric_limits<std::uint64_t>::max() - outcome.inputLeft;
            data.complete = readDataDescriptor(header, content.crc(), consumed, data);
            data.lost = !data.complete;
            return;
        }
        data.compressedBytes = header.compressedSize - outcome.inputLeft;
        // zip readers read compressed data to its end: by the directory the next entry follows it.
        data.complete = outcome.inputLeft == 0 || header.hasDirectory;
        if (header.hasDirectory) return;
    }
    if (!sizesKnown) {
        data.lost = true;
        return;
    }
    // Move on to where the entry's data ends by its declared size.
    if (source_.skip(outcome.inputLeft) < outcome.inputLeft) cutOff(header);
}

void EntryVerifier::recycle(std::string&& held) {
    // Only memory of the size decoded whole is worth keeping; the most kept is what one entry held.
    if (held.capacity() >= kLookIntoFrom && held.capacity() > spareHeld_.capacity()) {
        spareHeld_ = std::move(held);
        spareHeld_.clear();
    }
}

// Whether the deflated entry's first bytes are a scene's or a task's magic (or it is held anyway):
// decoded from the readable bytes, which stay unread.
bool EntryVerifier::startsHeld(const LocalHeader& header, const Content& content) {
    if (content.holdsAlways()) return true;
    if (header.uncompressedSize < kLookIntoFrom) return false;
    const std::size_t readable =
        static_cast<std::size_t>(std::min<std::uint64_t>(header.compressedSize, source_.fill(kLookIntoFrom)));
    const std::unique_ptr<EntryDecoder> decoder = makeEntryDecoder(header.method, header.flags, 0, true);
    unsigned char magic[kMagicBytes];
    std::size_t consumed = 0;
    std::size_t produced = 0;
    decoder->decode(source_.data(), readable, magic, sizeof magic, consumed, produced);
    return produced == kMagicBytes && startsWithOurMagic(magic);
}

// A deflated scene or task entry is held whole anyway: its compressed bytes are gathered in the
// source's window and decoded in one call (libdeflate's, about 1.5 times zlib's speed) straight into the
// bytes held. Only data that decodes cleanly, within its declared size and to its recorded CRC-32, is
// taken so; anything else (damage, a wrong size, a package that ends inside it) is left unread, and
// streamed through zlib as any other entry, which words what is wrong.
bool EntryVerifier::inflateWhole(const LocalHeader& header, Content& content, InflateOutcome& outcome) {
#ifdef VRK_CHECK_LIBDEFLATE
    if (wholeDecoder_ == nullptr || header.method != kMethodDeflated || header.sizesFollowData() ||
        header.uncompressedSize == 0 || header.uncompressedSize > holdLimit_ ||
        header.compressedSize > holdLimit_ || header.uncompressedSize > mostBytesOf(header) ||
        header.uncompressedSize > std::numeric_limits<std::size_t>::max() ||
        header.compressedSize > std::numeric_limits<std::size_t>::max() || !startsHeld(header, content)) {
        return false;
    }
    const std::size_t compressed = static_cast<std::size_t>(header.compressedSize);
    if (source_.fillWhole(compressed) < compressed) return false;
    std::string bytes = std::move(spareHeld_);
    bytes.clear();
    bytes.resize(static_cast<std::size_t>(header.uncompressedSize));
    std::size_t used = 0;
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress_ex(
        wholeDecoder_, source_.data(), compressed, bytes.data(), bytes.size(), &used, &produced);
    const std::uint32_t crc = result == LIBDEFLATE_SUCCESS
                                  ? crc32Of(0, reinterpret_cast<const unsigned char*>(bytes.data()), produced)
                                  : 0;
    if (result != LIBDEFLATE_SUCCESS || used > compressed || crc != header.crc) {
        recycle(std::move(bytes));
        return false;
    }
    bytes.resize(produced);
    content.takeWhole(std::move(bytes), crc);
    source_.consume(used);
    outcome.status = EntryDecoder::Status::End;
    outcome.inputLeft = header.compressedSize - used;
    return true;
#else
    (void)header;
    (void)content;
    (void)outcome;
    return false;
#endif
}

// Reports how inflating went wrong, if it did; false when the package ended inside the data.
bool EntryVerifier::reportInflation(const LocalHeader& header, const InflateOutcome& outcome) {
    using Status = EntryDecoder::Status;
    const std::string kind = header.method == kMethodDeflated ? "deflated" : methodName(header.method);
    if (outcome.status == Status::Damaged) {
        report_.error("deflate", header.name, kind + " data is damaged: " + outcome.message,
                      CheckOffsetBase::Package, source_.offset());
    } else if (outcome.status == Status::NoMemory) {
        report_.error("memory", header.name, "cannot decompress: out of memory", CheckOffsetBase::Package,
                      header.offset);
    } else if (outcome.status != Status::End) {
        if (source_.available() == 0 && outcome.inputLeft > 0) {
            cutOff(header);
            return false;
        }
        report_.error("deflate", header.name, kind + " data ends without its last block",
                      CheckOffsetBase::Package, source_.offset());
    } else if (!header.sizesFollowData() && outcome.inputLeft > 0 && !header.hasDirectory) {
        report_.error("size", header.name,
                      kind + " data ends " + std::to_string(outcome.inputLeft) +
                          " bytes before its declared compressed size",
                      CheckOffsetBase::Package, source_.offset());
    }
    return true;
}

bool EntryVerifier::readDataDescriptor(const LocalHeader& header, std::uint32_t crc, std::uint64_t consumed,
                                       EntryData& data) {
    const std::size_t sizeBytes = header.zip64 ? 8 : 4;
    const std::string kind = header.method == kMethodDeflated ? "deflated" : methodName(header.method);
    const std::size_t readable = source_.fill(kLongestDescriptor);
    const unsigned char* bytes = source_.data();
    // The signature is optional; a CRC-32 that happens to equal it is told apart by what follows.
    const bool signature = readable >= 8 && readLE32(bytes) == kDataDescriptorSignature &&
                           !(readLE32(bytes) == crc && readLE32(bytes + 4) != crc);
    const std::size_t start = signature ? 4 : 0;
    if (readable < start + 4 + 2 * sizeBytes) {
        cutOff(header);
        return false;
    }
    data.recordedCrc = readLE32(bytes + start);
    data.recordedCompressedSize = readSizeField(bytes + start + 4, sizeBytes);
    data.recordedUncompressedSize = readSizeField(bytes + start + 4 + sizeBytes, sizeBytes);
    source_.consume(start + 4 + 2 * sizeBytes);
    if (data.recordedCompressedSize != consumed) {
        report_.error("size", header.name,
                      kind + " data takes " + std::to_string(consumed) + " bytes, its data descriptor says " +
                          std::to_string(data.recordedCompressedSize),
                      CheckOffsetBase::Package, header.offset);
    }
    return true;
}

void EntryVerifier::compareWithRecord(const LocalHeader& header, const Content& content, EntryData& data) {
    if (content.crc() != data.recordedCrc) {
        report_.error("crc", header.name,
                      "data does not match its CRC-32 (recorded " + hex32(data.recordedCrc) + ", data " +
                          hex32(content.crc()) + ")",
                      CheckOffsetBase::Package, header.offset);
    }
    if (header.hasDirectory) return compareWithDirectory(header, content, data);
    if (content.bytes() != data.recordedUncompressedSize) {
        // With the CRC-32 right, the zip readers read the data whole whatever the size says; the
        // uploader reads the task by its declared size, so there it is damage.
        const std::string message = "holds " + std::to_string(content.bytes()) + " bytes, its header says " +
                                    std::to_string(data.recordedUncompressedSize);
        if (content.crc() == data.recordedCrc && header.name != kTaskEntry) {
            report_.warning("size", header.name, message, CheckOffsetBase::Package, header.offset);
        } else {
            report_.error(header.name == kTaskEntry ? "task-size" : "size", header.name, message,
                          CheckOffsetBase::Package, header.offset);
        }
    }
}

// The sizes as the readers use them: unzip reads an entry's compressed data by the local header, to
// the end of its compressed stream; other readers by the directory, and give no more bytes than it
// says. A size short of the data fails one of them: damage. One beyond it is read past: a warning.
// The uploader reads the task entry by the directory's size: for it, that must be exact.
void EntryVerifier::compareWithDirectory(const LocalHeader& header, const Content& content,
                                         const EntryData& data) {
    const auto sizeProblem = [&](bool error, const std::string& what, std::uint64_t recorded,
                                 std::uint64_t actual) {
        const std::string message = "the " + what + " says " + std::to_string(recorded) +
                                    " bytes, the data has " + std::to_string(actual);
        if (error) {
            report_.error("size", header.name, message, CheckOffsetBase::Package, header.offset);
        } else {
            report_.warning("size", header.name, message, CheckOffsetBase::Package, header.offset);
        }
    };
    const std::uint64_t compressed = data.compressedBytes;
    // Sizes the local header left to the directory are the directory's: compared once, below.
    const bool localSizes = !header.descriptorAfterKnownSizes && !header.sizesMissing;
    // unzip inflates deflated data to its end, other methods' by the local size.
    if (localSizes && data.recordedCompressedSize != compressed) {
        sizeProblem(data.recordedCompressedSize < compressed || header.method != kMethodDeflated,
                    "local header's compressed size", data.recordedCompressedSize, compressed);
    }
    if (header.directoryCompressedSize != compressed) {
        // Beyond the data, it is read past: unzip reads stored data by the local size, zipfile by the
        // directory's uncompressed size (held to the data below).
        sizeProblem(header.directoryCompressedSize < compressed, "central directory's compressed size",
                    header.directoryCompressedSize, compressed);
    }
    if (localSizes && data.recordedUncompressedSize != content.bytes()) {
        sizeProblem(false, "local header's size", data.recordedUncompressedSize, content.bytes());
    }
    if (header.directoryUncompressedSize != content.bytes()) {
        if (header.name == kTaskEntry) {
            report_.error("task-size", header.name,
                          "the central directory says " + std::to_string(header.directoryUncompressedSize) +
                              " bytes, the task file has " + std::to_string(content.bytes()) +
                              ": the uploader reads the task by that size",
                          CheckOffsetBase::Package, header.offset);
        } else {
            sizeProblem(header.directoryUncompressedSize < content.bytes(), "central directory's size",
                        header.directoryUncompressedSize, content.bytes());
        }
    }
}

void EntryVerifier::cutOff(const LocalHeader& header) {
    report_.error("cut-off", header.name, "data is cut off: the package ends inside it",
                  CheckOffsetBase::Package, source_.offset());
}

}  // namespace vrk
