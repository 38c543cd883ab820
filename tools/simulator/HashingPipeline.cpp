/*
 * Hashes a stream on a worker thread while the producer fills the next block. Block indexes
 * circulate from free_ to the producer, into queued_ and back to free_; one mutex guards both
 * lists, and one condition variable signals every change.
 */
#include "HashingPipeline.h"

#include <algorithm>
#include <cstring>

namespace kestrova_sim {

HashingPipeline::HashingPipeline(std::size_t blockSize, std::size_t blockCount)
    : blockSize_(blockSize), blocks_(blockCount, std::vector<char>(blockSize)) {
    for (std::size_t i = 0; i < blockCount; ++i) free_.push_back(i);
    // Started last, once every block is listed as free.
    worker_ = std::thread([this] { hashQueuedBlocks(); });
}

HashingPipeline::~HashingPipeline() { stop(); }

char* HashingPipeline::acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    current_ = free_.front();
    free_.pop_front();
    return blocks_[current_].data();
}

void HashingPipeline::release(std::size_t filled) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.emplace_back(current_, filled);
    }
    changed_.notify_all();
}

void HashingPipeline::write(const char* data, std::size_t size) {
    while (size > 0) {
        if (writing_ == nullptr) {
            writing_ = acquire();
            written_ = 0;
        }
        const std::size_t part = std::min(size, blockSize_ - written_);
        std::memcpy(writing_ + written_, data, part);
        written_ += part;
        data += part;
        size -= part;
        if (written_ == blockSize_) {
            release(written_);
            writing_ = nullptr;
        }
    }
}

std::string HashingPipeline::hexDigest() {
    if (writing_ != nullptr) {
        release(written_);
        writing_ = nullptr;
    }
    stop();
    return digest_.hexDigest();
}

void HashingPipeline::hashQueuedBlocks() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        changed_.wait(lock, [this] { return !queued_.empty() || closing_; });
        // Tested after the wait, so closing ends the worker only when the queue is empty and no
        // queued block is lost.
        if (queued_.empty()) return;
        const auto block = queued_.front();
        queued_.pop_front();
        // Hashing runs unlocked; the block is in neither list meanwhile, so the producer cannot
        // get it.
        lock.unlock();
        digest_.update(blocks_[block.first].data(), block.second);
        lock.lock();
        free_.push_back(block.first);
        changed_.notify_all();
    }
}

void HashingPipeline::stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // After hexDigest() has joined the worker, the destructor's call finds nothing to join.
    if (worker_.joinable()) worker_.join();
}

}  // namespace kestrova_sim
