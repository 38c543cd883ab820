/*
 * Parses a multipart body through one fixed buffer, whose unread bytes lie between begin_ and
 * end_. refill slides those bytes to the front and reads more behind them, and the parsing methods
 * consume from begin_. The caller reads the opening once, then alternates readPartHeaders and
 * readPartContent until the latter returns false. The order matters because each method starts
 * exactly where the previous one stopped.
 */
#include "MultipartStream.h"

#include "WireForm.h"

#include <cstring>

namespace kestrova_sim {
namespace {

constexpr std::size_t kMaxHeaderLine = 8192;
constexpr std::size_t kMaxHeadersPerPart = 16;

}  // namespace

// The source is kept by reference and must outlive this object.
MultipartStream::MultipartStream(BodySource& source, const std::string& boundary)
    : source_(source),
      delimiter_("\r\n--" + boundary),
      buffer_(kUploadBlockSize + delimiter_.size() + kMaxHeaderLine) {}

bool MultipartStream::refill() {
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // A full buffer also counts as success, so false means only that the source gave no more
    // bytes. Callers must therefore never wait for more than the buffer can hold.
    if (end_ == buffer_.size()) return true;
    const std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
    end_ += got;
    return got != 0;
}

void MultipartStream::need(std::size_t bytes, const char* what) {
    while (end_ - begin_ < bytes) require(refill(), std::string("multipart body ends inside ") + what);
}

std::string MultipartStream::readLine(const char* what) {
    std::size_t scanned = 0;
    while (true) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        for (std::size_t i = scanned; i + 1 < available; ++i) {
            if (start[i] == '\r' && start[i + 1] == '\n') {
                std::string line(start, i);
                begin_ += i + 2;
                return line;
            }
        }
        // The last byte is scanned again after the refill, since it may be a '\r' whose '\n' has
        // not arrived. With "ab\r" buffered, scanned becomes 2 and the next pass starts at the
        // '\r'.
        scanned = available > 0 ? available - 1 : 0;
        require(available < kMaxHeaderLine, std::string("multipart line too long in ") + what);
        require(refill(), std::string("multipart body ends inside ") + what);
    }
}

void MultipartStream::readOpening() {
    // Drops the leading CRLF, because nothing precedes the first delimiter in the body.
    const std::string opening = delimiter_.substr(2);
    const std::string line = readLine("the opening delimiter");
    require(line == opening, "multipart body does not start with \"--\" and the boundary");
}

std::vector<MultipartStream::Header> MultipartStream::readPartHeaders() {
    std::vector<Header> headers;
    while (true) {
        const std::string line = readLine("part headers");
        if (line.empty()) return headers;
        require(headers.size() < kMaxHeadersPerPart, "too many part headers");
        const std::size_t colon = line.find(':');
        require(colon != std::string::npos && colon > 0, "malformed part header line");
        std::size_t valueStart = colon + 1;
        require(valueStart < line.size() && line[valueStart] == ' ',
                "part header \"" + line.substr(0, colon) + "\" lacks the blank after ':'");
        headers.emplace_back(line.substr(0, colon), line.substr(valueStart + 1));
    }
}

bool MultipartStream::readPartContent(const Sink& sink, std::uint64_t limit) {
    std::uint64_t delivered = 0;
    const auto deliver = [&](const char* data, std::size_t size) {
        // Counted before the sink is called, so the sink never receives more than limit bytes in
        // total.
        delivered += size;
        require(delivered <= limit, "multipart part larger than expected");
        if (size != 0) sink(data, size);
    };
    // The longest piece of a delimiter that can sit unfinished at the end of the buffer. For
    // boundary "AB" the delimiter has 6 bytes and keep is 5, so of 20 bytes without a match 15 are
    // delivered and 5 wait for the refill.
    const std::size_t keep = delimiter_.size() - 1;
    while (true) {
        const char* start = buffer_.data() + begin_;
        const std::size_t available = end_ - begin_;
        std::size_t at = 0;
        bool found = false;
        while (available >= delimiter_.size() && at + delimiter_.size() <= available) {
            // Looks for '\r' only where a whole delimiter still fits, which keeps the memcmp below
            // inside the buffered bytes.
            const void* cr = std::memchr(start + at, '\r', available - delimiter_.size() + 1 - at);
            if (cr == nullptr) break;
            at = static_cast<std::size_t>(static_cast<const char*>(cr) - start);
            if (std::memcmp(start + at, delimiter_.data(), delimiter_.size()) == 0) {
                found = true;
                break;
            }
            ++at;
        }
        if (found) {
            deliver(start, at);
            begin_ += at + delimiter_.size();
            break;
        }
        // No delimiter starts before the last keep bytes; everything before them is content.
        const std::size_t safe = available > keep ? available - keep : 0;
        deliver(start, safe);
        begin_ += safe;
        require(refill(), "multipart body ends without its closing delimiter");
    }
    need(2, "a delimiter");
    const std::string after(buffer_.data() + begin_, 2);
    begin_ += 2;
    if (after == "\r\n") return true;
    require(after == "--", "multipart delimiter followed by something other than CRLF or \"--\"");
    need(2, "the closing delimiter");
    require(std::string(buffer_.data() + begin_, 2) == "\r\n", "closing delimiter not followed by CRLF");
    begin_ += 2;
    // Both places where extra bytes could remain are checked: the buffer and the unread rest of
    // the source.
    require(begin_ == end_ && source_.remaining() == 0, "bytes after the closing delimiter");
    return false;
}

}  // namespace kestrova_sim
