#ifndef VANTOREL_TOOLS_SIMULATOR_HASHINGPIPELINE_H
#define VANTOREL_TOOLS_SIMULATOR_HASHINGPIPELINE_H

#include "Sha256.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrova_sim {

/// SHA-256 of a byte stream computed on a thread of its own, so that the connection's thread
/// can read and decrypt the next block while the previous one is hashed. The caller fills the
/// block from acquire() and hands it over with release(); a fixed set of blocks is reused, so
/// memory stays at blockCount * blockSize whatever the stream's length. Not thread-safe for
/// several producers.
class HashingPipeline {
  public:
    HashingPipeline(std::size_t blockSize, std::size_t blockCount);
    ~HashingPipeline();
    HashingPipeline(const HashingPipeline&) = delete;
    HashingPipeline& operator=(const HashingPipeline&) = delete;

    std::size_t blockSize() const { return blockSize_; }
    /// A free block to fill; waits while every block is still queued for hashing.
    char* acquire();
    /// Queues the block from the last acquire() with the number of bytes filled.
    void release(std::size_t filled);
    /// Copies bytes into blocks and queues each full one: for producers that do not own a
    /// buffer of their own. Do not mix with acquire()/release().
    void write(const char* data, std::size_t size);
    /// Waits for every queued block (and a partly written one) and returns the lower-case hex
    /// digest. Call once.
    std::string hexDigest();

  private:
    void hashQueuedBlocks();
    void stop();

    const std::size_t blockSize_;
    std::vector<std::vector<char>> blocks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::size_t, std::size_t>> queued_;  // block index, bytes filled
    std::deque<std::size_t> free_;
    std::size_t current_ = 0;
    char* writing_ = nullptr;  // block being filled by write()
    std::size_t written_ = 0;
    bool closing_ = false;
    Sha256 digest_;
    std::thread worker_;
};

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_HASHINGPIPELINE_H
