#include "vrk/check/ByteSource.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace vrk {

struct ByteSource::ReadAhead {
    ReadAhead(std::istream& input, std::size_t capacity) : input(input), capacity(capacity) {}

    // Asks the thread to fill `target` with up to `capacity` bytes.
    void start(unsigned char* buffer) {
        std::lock_guard<std::mutex> lock(mutex);
        target = buffer;
        requested = true;
        done = false;
        wake.notify_all();
    }

    // Waits for the read asked for; returns the bytes delivered.
    std::size_t await() {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] { return done; });
        return delivered;
    }

    void stop() {
        {
            std::unique_lock<std::mutex> lock(mutex);
            wake.wait(lock, [this] { return !requested || done; });
            stopping = true;
            wake.notify_all();
        }
        thread.join();
    }

    // Asks the thread for `count` bytes at `offset` and waits for them.
    std::size_t readAt(std::uint64_t offset, unsigned char* into, std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        atTarget = into;
        atOffset = offset;
        atCount = count;
        atRequested = true;
        atDone = false;
        wake.notify_all();
        wake.wait(lock, [this] { return atDone; });
        atRequested = false;
        return atGot;
    }

    // Makes the reads in order go on at `offset`; only while no read is asked for. False, with the
    // stream where it was, when it cannot seek.
    bool moveTo(std::uint64_t offset) {
        std::lock_guard<std::mutex> lock(mutex);
        input.clear();
        input.seekg(static_cast<std::streamoff>(offset));
        if (!input) {
            input.clear();
            return false;
        }
        position = offset;
        return true;
    }

    // Reads what `readAt` asked for, then puts the stream back where the reads in order are.
    std::size_t readElsewhere() {
        input.clear();
        input.seekg(static_cast<std::streamoff>(atOffset));
        input.read(reinterpret_cast<char*>(atTarget), static_cast<std::streamsize>(atCount));
        const std::size_t got = static_cast<std::size_t>(input.gcount());
        input.clear();
        input.seekg(static_cast<std::streamoff>(position));
        return got;
    }

    void work() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return (atRequested && !atDone) || (requested && !done) || stopping; });
            if (stopping) return;
            if (atRequested && !atDone) {
                lock.unlock();
                const std::size_t got = readElsewhere();
                lock.lock();
                atGot = got;
                atDone = true;
                wake.notify_all();
                continue;
            }
            lock.unlock();
            errno = 0;
            input.read(reinterpret_cast<char*>(target), static_cast<std::streamsize>(capacity));
            const int readErrno = errno;
            const std::size_t got = static_cast<std::size_t>(input.gcount());
            const bool streamEnded = !input;
            const bool streamFailed = input.bad();
            position += got;
            lock.lock();
            delivered = got;
            ended = streamEnded;
            failed = streamFailed;
            errorNumber = streamFailed ? readErrno : 0;
            done = true;
            wake.notify_all();
        }
    }

    std::istream& input;
    const std::size_t capacity;
    std::mutex mutex;
    std::condition_variable wake;
    unsigned char* target = nullptr;
    bool requested = false;
    bool done = false;
    bool stopping = false;
    std::size_t delivered = 0;
    bool ended = false;
    bool failed = false;
    int errorNumber = 0;         // errno belongs to the reading thread
    std::uint64_t position = 0;  // of the next read in order (the reading thread's own)
    // A read elsewhere (`readAt`).
    unsigned char* atTarget = nullptr;
    std::uint64_t atOffset = 0;
    std::size_t atCount = 0;
    bool atRequested = false;
    bool atDone = false;
    std::size_t atGot = 0;
    std::thread thread;
};

ByteSource::ByteSource(std::istream& input, std::size_t capacity)
    : capacity_(capacity),
      current_(new unsigned char[2 * capacity]),
      spare_(new unsigned char[2 * capacity]),
      currentBytes_(2 * capacity),
      spareBytes_(2 * capacity),
      readAhead_(new ReadAhead(input, capacity)) {
    readAhead_->thread = std::thread([this] { readAhead_->work(); });
    readAhead_->start(spare_.get() + capacity_);
}

ByteSource::~ByteSource() { readAhead_->stop(); }

std::size_t ByteSource::fillMore(std::size_t count) {
    count = std::min(count, capacity_);
    while (available() < count && !ended_) takeReadAhead();
    return available();
}

void ByteSource::noteReadState() {
    ended_ = readAhead_->ended;
    failed_ = readAhead_->failed;
    errorNumber_ = readAhead_->errorNumber;
}

std::size_t ByteSource::fillWhole(std::size_t count) {
    if (count <= capacity_) return fill(count);
    if (available() >= count || ended_) return available();
    // One buffer for the readable bytes and the rest of `count`; the read ahead goes on into the
    // spare buffer, and each buffer-full is copied behind the ones before (at most `count` plus one
    // buffer-full in all).
    const std::size_t size = count + capacity_;
    std::unique_ptr<unsigned char[]> whole;
    std::size_t wholeBytes = size;
    const bool grown = currentBytes_ > 2 * capacity_;
    if (!grown && stashBytes_ >= size) {
        whole = std::move(stash_);
        wholeBytes = stashBytes_;
    } else {
        whole.reset(new unsigned char[size]);
    }
    const std::size_t unread = available();
    std::memcpy(whole.get(), data(), unread);
    bufferOffset_ = offset();
    if (!grown) {
        stash_ = std::move(current_);
        stashBytes_ = currentBytes_;
    }
    current_ = std::move(whole);
    currentBytes_ = wholeBytes;
    begin_ = 0;
    end_ = unread;
    while (available() < count && !ended_) {
        const std::size_t got = readAhead_->await();
        noteReadState();
        std::memcpy(current_.get() + end_, spare_.get() + capacity_, got);
        end_ += got;
        if (!ended_) readAhead_->start(spare_.get() + capacity_);
    }
    return available();
}

void ByteSource::takeReadAhead() {
    const std::size_t got = readAhead_->await();
    const bool streamEnded = readAhead_->ended;
    failed_ = readAhead_->failed;
    errorNumber_ = readAhead_->errorNumber;
    // The unread bytes (fewer than a buffer-full: more are asked for only when fewer are there) go
    // just before the new ones.
    const std::size_t unread = available();
    const std::uint64_t unreadOffset = offset();
    std::memcpy(spare_.get() + capacity_ - unread, current_.get() + begin_, unread);
    std::swap(current_, spare_);
    std::swap(currentBytes_, spareBytes_);
    // A buffer grown by `fillWhole` is passed: the read ahead gets the one of the usual size back.
    if (spareBytes_ > 2 * capacity_) {
        std::swap(spare_, stash_);
        std::swap(spareBytes_, stashBytes_);
    }
    begin_ = capacity_ - unread;
    end_ = capacity_ + got;
    bufferOffset_ = unreadOffset - begin_;  // wraps below 0 for the first buffer; offset() wraps back
    ended_ = streamEnded;
    if (!ended_) readAhead_->start(spare_.get() + capacity_);
}

std::size_t ByteSource::readAt(std::uint64_t offset, unsigned char* into, std::size_t count) {
    return readAhead_->readAt(offset, into, count);
}

void ByteSource::skipBySeeking(std::uint64_t count) {
    if (count <= available() || ended_) {
        skip(count);
        return;
    }
    const std::uint64_t target = offset() + count;
    // The read ahead in progress is let end; its bytes are before `target` or thrown away.
    readAhead_->await();
    if (!readAhead_->moveTo(target)) {
        skip(count);  // takes that read as it is (waiting for it again returns at once)
        return;
    }
    begin_ = 0;
    end_ = 0;
    bufferOffset_ = target;
    readAhead_->start(spare_.get() + capacity_);
}

std::uint64_t ByteSource::skip(std::uint64_t count) {
    std::uint64_t skipped = 0;
    while (skipped < count && fillSome() > 0) {
        const std::size_t step =
            static_cast<std::size_t>(std::min<std::uint64_t>(count - skipped, available()));
        consume(step);
        skipped += step;
    }
    return skipped;
}

}  // namespace vrk
