// EntryVerifier: reads one zip entry's data once, decompressing it, and tests its CRC-32 and sizes
// against what the headers recorded.
#ifndef VRK_CHECK_ENTRYVERIFIER_H
#define VRK_CHECK_ENTRYVERIFIER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vrk/check/ByteSource.h"
#include "vrk/check/CheckReport.h"
#include "vrk/check/EntryDecoder.h"
#include "vrk/check/PackageCheck.h"
#include "vrk/check/ZipStructure.h"

struct libdeflate_decompressor;

namespace vrk {

/// What an entry's data turned out to be.
struct EntryData {
    /// The data was read to its end (not cut off, not damaged beyond reading).
    bool complete = false;
    /// The data's end could not be found: the next header must be searched for.
    bool lost = false;
    /// What the local header, or the data descriptor after the data, recorded.
    std::uint32_t recordedCrc = 0;
    std::uint64_t recordedCompressedSize = 0;
    std::uint64_t recordedUncompressedSize = 0;
    std::uint64_t uncompressedBytes = 0;
    /// The compressed bytes the data took (read to its compressed stream's end).
    std::uint64_t compressedBytes = 0;
    /// The uncompressed bytes of a scene or task entry (or of any entry asked to be held); empty when
    /// they were too many to hold.
    std::string held;
    bool heldWhole = false;
};

/// Reads entries from a `ByteSource` positioned just after a local header, reporting what is wrong
/// with the data to a `CheckReport`. Stored data is checksummed as it streams by; compressed data is
/// decompressed once through a fixed buffer, to the end of its compressed stream (the compressed
/// size bounds the work). Only the data of entries that start with the scene ("zcrm") or task
/// ("zcrt") magic, or that are asked for, is kept, and only up to `holdLimit` bytes (and memory is
/// never reserved beyond what the entry's compressed bytes could inflate to). With `readAt`, long
/// stored data that is not kept is read through it by up to `threads` threads at once instead, and
/// passed over in the source by seeking.
class EntryVerifier {
  public:
    EntryVerifier(ByteSource& source, CheckReport& report, std::uint64_t holdLimit,
                  const PackageReadAt& readAt = PackageReadAt(), unsigned threads = 1);
    ~EntryVerifier();
    EntryVerifier(const EntryVerifier&) = delete;
    EntryVerifier& operator=(const EntryVerifier&) = delete;

    /// Reads the data (and data descriptor) of the entry whose local header `header` was just read.
    EntryData verify(const LocalHeader& header, bool holdAlways);
    /// Gives back the bytes an `EntryData` held, once they are checked: their memory is used again
    /// for the next entry decoded whole (a fresh mapping of tens of mebibytes costs a page fault per
    /// page).
    void recycle(std::string&& held);

  private:
    class Content;
    void skipUnreadable(const LocalHeader& header, EntryData& data);
    void skipData(const LocalHeader& header, EntryData& data);
    void readStored(const LocalHeader& header, Content& content, EntryData& data);
    bool readStoredAside(const LocalHeader& header, Content& content);
    void readStoredUntilDescriptor(const LocalHeader& header, Content& content, EntryData& data);
    struct InflateOutcome {
        EntryDecoder::Status status = EntryDecoder::Status::Ok;
        bool tooLong = false;  // the data inflates to more than its declared size
        std::uint64_t inputLeft = 0;
        std::string message;
    };
    void inflateData(const LocalHeader& header, Content& content, EntryData& data);
    bool inflateWhole(const LocalHeader& header, Content& content, InflateOutcome& outcome);
    bool startsHeld(const LocalHeader& header, const Content& content);
    void inflateInput(const LocalHeader& header, Content& content, EntryDecoder& decoder, InflateOutcome& outcome);
    bool reportInflation(const LocalHeader& header, const InflateOutcome& outcome);
    bool readDataDescriptor(const LocalHeader& header, std::uint32_t crc, std::uint64_t consumed,
                            EntryData& data);
    void compareWithRecord(const LocalHeader& header, const Content& content, EntryData& data);
    void compareWithDirectory(const LocalHeader& header, const Content& content, const EntryData& data);
    void passDescriptor(const LocalHeader& header, EntryData& data);
    void cutOff(const LocalHeader& header);

    ByteSource& source_;
    CheckReport& report_;
    std::uint64_t holdLimit_;
    PackageReadAt readAt_;  // empty: every entry is read in order
    unsigned threads_;
    std::unique_ptr<unsigned char[]> output_;  // inflated bytes, one buffer-full at a time
    // Decodes a deflated scene or task entry whole, from its compressed bytes in memory into the
    // bytes held (null where the build has no libdeflate).
    libdeflate_decompressor* wholeDecoder_ = nullptr;
    std::string spareHeld_;  // memory given back by `recycle`
};

}  // namespace vrk

#endif  // VRK_CHECK_ENTRYVERIFIER_H
