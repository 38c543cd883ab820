// EntryDecoder: the compression methods of zip entries that the package check can read back, behind
// one interface: deflate (zlib), bzip2 (libbz2) and LZMA (liblzma).
#ifndef VRK_CHECK_ENTRYDECODER_H
#define VRK_CHECK_ENTRYDECODER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "check/ZipStructure.h"

namespace vrk {

/// Decodes one entry's compressed bytes, fed in pieces as they are read.
class EntryDecoder {
  public:
    enum class Status {
        Ok,        // more input is wanted, or more output can be taken
        End,       // the compressed stream ended
        Damaged,   // the data cannot be decoded (`message` says why)
        NoMemory,  // the decoder could not get the memory the data asks for
    };
    virtual ~EntryDecoder() = default;
    /// Decodes from `input[0, inputBytes)` into `output[0, outputBytes)`, setting how many bytes it
    /// took and gave. It takes all of the input unless the output fills up first.
    virtual Status decode(const unsigned char* input, std::size_t inputBytes, unsigned char* output,
                          std::size_t outputBytes, std::size_t& consumed, std::size_t& produced) = 0;
    /// What went wrong, for a report ("invalid block type", ...).
    virtual std::string message() const = 0;
};

/// True when `method` is one the zip format defines (whether or not this build can decode it).
bool isZipMethod(std::uint16_t method);

/// True when entries of `method` can be read back (stored, or a decoder exists for it in this build).
bool canDecodeMethod(std::uint16_t method);

/// A decoder for `method` (not stored), or null when there is none in this build. `flags` are the
/// entry's general purpose flags (LZMA: bit 1 says an end marker ends the data); `uncompressedSize`
/// is the size the entry declares, or nothing (`sizeKnown` false) when its sizes follow its data.
std::unique_ptr<EntryDecoder> makeEntryDecoder(std::uint16_t method, std::uint16_t flags,
                                               std::uint64_t uncompressedSize, bool sizeKnown);

/// The method's name for messages ("deflated", "bzip2", "method 9 (Deflate64)", ...).
std::string methodName(std::uint16_t method);

}  // namespace vrk

#endif  // VRK_CHECK_ENTRYDECODER_H
