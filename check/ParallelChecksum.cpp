#include "vrk/check/ParallelChecksum.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "vrk/check/Crc32.h"

namespace vrk {
namespace {

// A block is what one thread takes at a time; blocks are combined in order at the end.
constexpr std::uint64_t kBlockBytes = 4 << 20;
// Each read is checksummed while it is still in the processor's cache.
constexpr std::size_t kReadBytes = 256 * 1024;

struct Blocks {
    Blocks(const PackageReadAt& readAt, std::uint64_t offset, std::uint64_t count)
        : readAt(readAt), offset(offset), count(count), crcs((count + kBlockBytes - 1) / kBlockBytes) {}

    std::uint64_t lengthOf(std::size_t block) const {
        return std::min<std::uint64_t>(kBlockBytes, count - block * kBlockBytes);
    }

    // Checksums blocks until none is left or one of the threads failed.
    void work() noexcept {
        try {
            std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBytes]);
            for (;;) {
                const std::size_t block = next.fetch_add(1);
                if (block >= crcs.size() || failed.load()) return;
                if (!checksum(block, buffer.get())) failed.store(true);
            }
        } catch (...) {
            // Out of memory, or the reader threw: the span is read in order instead.
            failed.store(true);
        }
    }

    bool checksum(std::size_t block, unsigned char* buffer) {
        std::uint64_t at = offset + block * kBlockBytes;
        std::uint64_t left = lengthOf(block);
        std::uint32_t crc = 0;
        while (left > 0) {
            const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(left, kReadBytes));
            if (readAt(at, buffer, ask) != static_cast<std::int64_t>(ask)) return false;
            crc = crc32Of(crc, buffer, ask);
            at += ask;
            left -= ask;
        }
        crcs[block] = crc;
        return true;
    }

    const PackageReadAt& readAt;
    const std::uint64_t offset;
    const std::uint64_t count;
    std::vector<std::uint32_t> crcs;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
};

}  // namespace

std::optional<std::uint32_t> parallelCrc32(const PackageReadAt& readAt, std::uint64_t offset, std::uint64_t count,
                                           unsigned threads) {
    if (!readAt || count == 0) return std::nullopt;
    // The span's last byte first: a size from a damaged header may be far beyond the package's end,
    // and the table of blocks is never made for what is not there.
    unsigned char last = 0;
    if (readAt(offset + count - 1, &last, 1) != 1) return std::nullopt;
    std::unique_ptr<Blocks> blocks;
    try {
        blocks = std::make_unique<Blocks>(readAt, offset, count);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const std::size_t helpers = std::min<std::size_t>(std::max(threads, 1u) - 1, blocks->crcs.size() - 1);
    std::vector<std::thread> pool;
    try {
        pool.reserve(helpers);
        for (std::size_t i = 0; i < helpers; ++i) pool.emplace_back([&blocks] { blocks->work(); });
    } catch (const std::exception&) {
        // No more threads (or no memory for them): those started and this one do all the blocks.
    }
    blocks->work();
    for (std::thread& thread : pool) thread.join();
    if (blocks->failed.load()) return std::nullopt;
    std::uint32_t crc = blocks->crcs[0];
    for (std::size_t block = 1; block < blocks->crcs.size(); ++block)
        crc = crc32Combined(crc, blocks->crcs[block], static_cast<std::uint32_t>(blocks->lengthOf(block)));
    return crc;
}

}  // namespace vrk
