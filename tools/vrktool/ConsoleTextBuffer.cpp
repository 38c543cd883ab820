/*
 * Collects stream text in pending_ and hands it on up to the last line break, or entirely on a
 * flush or at destruction. No put area is set, so single characters arrive through overflow and
 * blocks through xsputn.
 */
#include "ConsoleTextBuffer.h"

#include "SystemFiles.h"

#include <cstring>

namespace vrktool {

ConsoleTextBuffer::ConsoleTextBuffer(std::FILE* file) : file_(file) {}

ConsoleTextBuffer::~ConsoleTextBuffer() { handOn(pending_.size()); }

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type character) {
    // An end-of-file argument carries no character; not_eof turns it into a value that reports
    // success.
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    pending_ += traits_type::to_char_type(character);
    if (character == '\n' && !handOnLines()) return traits_type::eof();
    return character;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* data, std::streamsize count) {
    pending_.append(data, static_cast<std::size_t>(count));
    // Only the text just added can end a line: text without a break waits without being searched again.
    if (std::memchr(data, '\n', static_cast<std::size_t>(count)) == nullptr) return count;
    return handOnLines() ? count : 0;
}

int ConsoleTextBuffer::sync() { return handOn(pending_.size()) && std::fflush(file_) == 0 ? 0 : -1; }

bool ConsoleTextBuffer::handOnLines() {
    // With "ab\ncd" pending, the first three characters go out and "cd" waits.
    const std::size_t lastBreak = pending_.rfind('\n');
    return lastBreak == std::string::npos || handOn(lastBreak + 1);
}

bool ConsoleTextBuffer::handOn(std::size_t length) {
    if (length == 0) return true;
    const std::string text = pending_.substr(0, length);
    // Removed before writing, so text whose write failed is not tried again.
    pending_.erase(0, length);
    return writeToConsole(file_, text) || std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

}  // namespace vrktool
