/*
 * Turns compressed zip entry data back into bytes through zlib and, where built in, libbz2 and
 * liblzma. makeEntryDecoder picks the decoder for a method; the caller then calls decode again and
 * again, moving its input and output on by the consumed and produced counts until the status is no
 * longer Ok. Each decoder keeps its library's stream state between calls, so one object serves one
 * entry and the pieces must come in order. Input that stops short still gives Ok, so it is for the
 * caller to notice a cut-off entry.
 */
#include "check/EntryDecoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <zlib.h>
#ifdef VRK_CHECK_BZIP2
#include <bzlib.h>
#endif
#ifdef VRK_CHECK_LZMA
#include <lzma.h>
#endif

namespace vrk {
namespace {

// Feeds are at most this large, so that the libraries' 32-bit counters never overflow.
constexpr std::size_t kLargestFeed = std::size_t(1) << 30;

class DeflateDecoder : public EntryDecoder {
  public:
    // Negative window bits select raw deflate, which is what a zip entry holds: zlib then expects
    // no header of its own and checks no checksum. When this fails, decode reports NoMemory and
    // the destructor leaves the stream alone.
    DeflateDecoder() { ready_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~DeflateDecoder() override {
        if (ready_) inflateEnd(&stream_);
    }
    Status decode(const unsigned char* input, std::size_t inputBytes, unsigned char* output,
                  std::size_t outputBytes, std::size_t& consumed, std::size_t& produced) override {
        consumed = produced = 0;
        if (!ready_) return Status::NoMemory;
        stream_.next_in = const_cast<unsigned char*>(input);
        // A larger span is taken over several calls: of 3 GiB offered, at most 1 GiB goes in now,
        // and consumed tells the caller where to go on.
        stream_.avail_in = static_cast<uInt>(std::min(inputBytes, kLargestFeed));
        stream_.next_out = output;
        stream_.avail_out = static_cast<uInt>(std::min(outputBytes, kLargestFeed));
        const uInt inputGiven = stream_.avail_in;
        const uInt outputGiven = stream_.avail_out;
        const int status = inflate(&stream_, Z_NO_FLUSH);
        consumed = inputGiven - stream_.avail_in;
        produced = outputGiven - stream_.avail_out;
        // zlib sets msg only for some errors, so the default text stays for the others. The copy
        // does not depend on the stream's lifetime.
        if (stream_.msg != nullptr) message_ = stream_.msg;
        switch (status) {
            case Z_OK:
            // Z_BUF_ERROR only says that no progress was possible, for want of input or of room.
            // The stream is intact and goes on at the next call.
            case Z_BUF_ERROR:
                return Status::Ok;
            case Z_STREAM_END:
                return Status::End;
            case Z_MEM_ERROR:
                return Status::NoMemory;
            default:
                return Status::Damaged;
        }
    }
    std::string message() const override { return message_; }

  private:
    z_stream stream_{};
    bool ready_ = false;
    std::string message_ = "invalid deflate data";
};

#ifdef VRK_CHECK_BZIP2
class Bzip2Decoder : public EntryDecoder {
  public:
    // The zeros ask for no diagnostic output and for the faster decoding that uses more memory.
    Bzip2Decoder() { ready_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK; }
    ~Bzip2Decoder() override {
        if (ready_) BZ2_bzDecompressEnd(&stream_);
    }
    Status decode(const unsigned char* input, std::size_t inputBytes, unsigned char* output,
                  std::size_t outputBytes, std::size_t& consumed, std::size_t& produced) override {
        consumed = produced = 0;
        if (!ready_) return Status::NoMemory;
        stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(input));
        stream_.avail_in = static_cast<unsigned>(std::min(inputBytes, kLargestFeed));
        stream_.next_out = reinterpret_cast<char*>(output);
        stream_.avail_out = static_cast<unsigned>(std::min(outputBytes, kLargestFeed));
        const unsigned inputGiven = stream_.avail_in;
        const unsigned outputGiven = stream_.avail_out;
        const int status = BZ2_bzDecompress(&stream_);
        consumed = inputGiven - stream_.avail_in;
        produced = outputGiven - stream_.avail_out;
        switch (status) {
            // Unlike zlib, libbz2 has no separate status here for a call that made no progress:
            // that is BZ_OK too.
            case BZ_OK:
                return Status::Ok;
            case BZ_STREAM_END:
                return Status::End;
            case BZ_MEM_ERROR:
                return Status::NoMemory;
            // The data does not begin as a bzip2 stream, which gets its own text because it points
            // to a wrong method or offset rather than to damage further in.
            case BZ_DATA_ERROR_MAGIC:
                message_ = "no bzip2 stream header";
                return Status::Damaged;
            default:
                return Status::Damaged;
        }
    }
    std::string message() const override { return message_; }

  private:
    bz_stream stream_{};
    bool ready_ = false;
    std::string message_ = "invalid bzip2 data";
};
#endif

#ifdef VRK_CHECK_LZMA
// LZMA in a zip entry: a 4-byte header (the writer's version, the size of the properties), the 5
// bytes of properties, then the compressed data, ended by an end marker or by the declared size. The
// data is read as the classic .lzma form, whose 13-byte header (properties, 64-bit size) is made up
// from those.
class LzmaDecoder : public EntryDecoder {
  public:
    // The most memory a dictionary may ask for (the writers' largest setting takes 1.5 GiB; a
    // package's textures never need a tenth of it).
    static constexpr std::uint64_t kMemoryLimit = std::uint64_t(256) << 20;

    // The size goes into the made-up header; the largest 64-bit value stands for a size not known.
    explicit LzmaDecoder(std::uint64_t size) : size_(size) {}
    ~LzmaDecoder() override {
        if (started_) lzma_end(&stream_);
    }
    Status decode(const unsigned char* input, std::size_t inputBytes, unsigned char* output,
                  std::size_t outputBytes, std::size_t& consumed, std::size_t& produced) override {
        consumed = produced = 0;
        if (!started_) {
            // The header may arrive split over calls. With pieces of 4 and 10 bytes, the first
            // call stores 4, the second stores 5 and hands the other 5 to the decoder.
            const std::size_t wanted = std::min(kZipHeaderBytes - header_.size(), inputBytes);
            header_.append(reinterpret_cast<const char*>(input), wanted);
            consumed = wanted;
            // Still incomplete: the bytes are taken, nothing is produced, and Ok asks for more.
            if (header_.size() < kZipHeaderBytes) return Status::Ok;
            const Status start = startDecoder();
            if (start != Status::Ok) return start;
            input += wanted;
            inputBytes -= wanted;
        }
        stream_.next_in = input;
        stream_.avail_in = inputBytes;
        stream_.next_out = output;
        stream_.avail_out = outputBytes;
        const lzma_ret status = lzma_code(&stream_, LZMA_RUN);
        // Added to, not set, because the call that completes the header has already counted those
        // bytes in consumed.
        consumed += inputBytes - stream_.avail_in;
        produced = outputBytes - stream_.avail_out;
        switch (status) {
            case LZMA_OK:
            case LZMA_BUF_ERROR:
                return Status::Ok;
            case LZMA_STREAM_END:
                return Status::End;
            case LZMA_MEM_ERROR:
                return Status::NoMemory;
            case LZMA_MEMLIMIT_ERROR:
                message_ = "LZMA data asks for a dictionary larger than 256 MiB";
                return Status::Damaged;
            default:
                return Status::Damaged;
        }
    }
    std::string message() const override { return message_; }

  private:
    static constexpr std::size_t kZipHeaderBytes = 4 + 5;

    // Runs once, when all 9 header bytes are there: it opens the liblzma decoder and feeds it the
    // 13 made-up bytes, so that decode can go straight on with the entry's compressed data.
    Status startDecoder() {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(header_.data());
        // The size of the properties is little-endian in bytes 2 and 3. The version in bytes 0 and
        // 1 is not looked at.
        if ((bytes[2] | (bytes[3] << 8)) != 5) {
            message_ = "LZMA properties of an unknown size";
            return Status::Damaged;
        }
        if (lzma_alone_decoder(&stream_, kMemoryLimit) != LZMA_OK) return Status::NoMemory;
        // Set as soon as the decoder is open, so that the destructor frees it even when the header
        // is refused below.
        started_ = true;
        unsigned char alone[13];
        std::memcpy(alone, bytes + 4, 5);
        // The size is written lowest byte first: 1000 (0x3E8) becomes E8 03 and six zeros. An
        // unknown size becomes eight FF bytes, which the .lzma form reads as data ended by a
        // marker.
        for (int i = 0; i < 8; ++i) alone[5 + i] = static_cast<unsigned char>(size_ >> (8 * i));
        // The header gives no output, but the decoder takes input only when it has room for some.
        unsigned char room[1];
        // These arrays are local, so the stream must not be run again until decode has pointed it
        // at the caller's buffers, which it does right after this returns Ok.
        stream_.next_in = alone;
        stream_.avail_in = sizeof alone;
        while (stream_.avail_in > 0) {
            stream_.next_out = room;
            stream_.avail_out = sizeof room;
            const lzma_ret status = lzma_code(&stream_, LZMA_RUN);
            // A byte written to room would be lost to the caller, so a full room counts as damage.
            // liblzma answers a first call without progress with LZMA_OK and the next with
            // LZMA_BUF_ERROR, so the loop cannot spin for ever.
            if ((status != LZMA_OK && status != LZMA_BUF_ERROR) || stream_.avail_out == 0 ||
                (status == LZMA_BUF_ERROR && stream_.avail_in > 0)) {
                message_ = status == LZMA_MEMLIMIT_ERROR ? "LZMA data asks for a dictionary larger than 256 MiB"
                                                         : "invalid LZMA properties";
                return Status::Damaged;
            }
        }
        return Status::Ok;
    }

    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::uint64_t size_;
    bool started_ = false;
    std::string header_;
    std::string message_ = "invalid LZMA data";
};
#endif

}  // namespace

bool isZipMethod(std::uint16_t method) {
    // 0 to 20 (11, 13 and 15 reserved), and 93 to 99 (Zstandard, MP3, XZ, JPEG, WavPack, PPMd, AES).
    return (method <= 20 && method != 11 && method != 13 && method != 15) || (method >= 93 && method <= 99);
}

// Keep the cases in step with makeEntryDecoder. Stored is the one method that is true here and yet
// has no decoder there.
bool canDecodeMethod(std::uint16_t method) {
    switch (method) {
        case kMethodStored:
        case kMethodDeflated:
            return true;
#ifdef VRK_CHECK_BZIP2
        case kMethodBzip2:
            return true;
#endif
#ifdef VRK_CHECK_LZMA
        case kMethodLzma:
            return true;
#endif
        default:
            return false;
    }
}

std::unique_ptr<EntryDecoder> makeEntryDecoder(std::uint16_t method, std::uint16_t flags,
                                               std::uint64_t uncompressedSize, bool sizeKnown) {
    (void)flags;
    (void)uncompressedSize;
    (void)sizeKnown;
    switch (method) {
        case kMethodDeflated:
            return std::make_unique<DeflateDecoder>();
#ifdef VRK_CHECK_BZIP2
        case kMethodBzip2:
            return std::make_unique<Bzip2Decoder>();
#endif
#ifdef VRK_CHECK_LZMA
        case kMethodLzma: {
            // Flag bit 1: the data ends with an end marker, so the size is not what ends it.
            const bool endMarker = (flags & 2) != 0 || !sizeKnown;
            // With flag bit 1 clear and a declared size of 5000, decoding ends after 5000 bytes of
            // output; with the bit set, the declared size is not passed on at all.
            return std::make_unique<LzmaDecoder>(endMarker ? std::numeric_limits<std::uint64_t>::max()
                                                           : uncompressedSize);
        }
#endif
        // Stored entries land here too, so a caller must handle them before it uses the result.
        default:
            return nullptr;
    }
}

std::string methodName(std::uint16_t method) {
    switch (method) {
        case kMethodStored:
            return "stored";
        case kMethodDeflated:
            return "deflated";
        case kMethodDeflate64:
            return "method 9 (Deflate64)";
        case kMethodBzip2:
            return "method 12 (bzip2)";
        case kMethodLzma:
            return "method 14 (LZMA)";
        default:
            return "method " + std::to_string(method);
    }
}

}  // namespace vrk
