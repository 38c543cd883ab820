/*
 * Keeps bytes in one circular array, where a position is head_ plus an offset, taken modulo
 * capacity_. Writers call freeSpans() and then commit(), readers call dataSpans() and then
 * consume(). Growing moves the bytes to new storage, so spans handed out earlier must not be used
 * after it.
 */
#include "ByteRing.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace link_relay {
namespace {

constexpr std::size_t kInitialCapacity = 64 * 1024;

// With capacity 10, start 8 and count 5, the first span covers indexes 8 and 9, the second 0 to 2.
int spansOf(char* base, std::size_t capacity, std::size_t start, std::size_t count, iovec spans[2]) {
    if (count == 0) return 0;
    const std::size_t first = std::min(count, capacity - start);
    spans[0] = {base + start, first};
    if (first == count) return 1;
    spans[1] = {base, count - first};
    return 2;
}

}  // namespace

int ByteRing::freeSpans(std::size_t wanted, iovec spans[2]) {
    if (wanted == 0) return 0;
    if (wanted > capacity_ - size_) grow(size_ + wanted);
    return spansOf(storage_.get(), capacity_, (head_ + size_) % capacity_, wanted, spans);
}

void ByteRing::commit(std::size_t count) { size_ += count; }

int ByteRing::dataSpans(std::size_t count, iovec spans[2]) {
    // No storage exists before the first grow() or after clear(); the first grow() itself comes
    // through here.
    if (capacity_ == 0) return 0;
    return spansOf(storage_.get(), capacity_, head_, count, spans);
}

void ByteRing::consume(std::size_t count) {
    size_ -= count;
    // Restarting an emptied ring at index 0 keeps the next data in one span for as long as
    // possible.
    head_ = size_ == 0 ? 0 : (head_ + count) % capacity_;
}

void ByteRing::clear() {
    storage_.reset();
    capacity_ = head_ = size_ = 0;
}

void ByteRing::grow(std::size_t least) {
    std::size_t capacity = std::max(kInitialCapacity, capacity_);
    while (capacity < least) capacity *= 2;
    std::unique_ptr<char[]> larger(new char[capacity]);
    iovec spans[2];
    const int count = dataSpans(size_, spans);
    std::size_t copied = 0;
    for (int i = 0; i < count; ++i) {
        std::memcpy(larger.get() + copied, spans[i].iov_base, spans[i].iov_len);
        copied += spans[i].iov_len;
    }
    storage_ = std::move(larger);
    capacity_ = capacity;
    head_ = 0;
}

}  // namespace link_relay
