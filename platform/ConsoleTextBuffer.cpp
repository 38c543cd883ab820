/*
 * Gathers text in `pending` and passes it on up to the last line break, or in full on a flush or
 * destruction. No put area is set, so single characters arrive through overflow and blocks through
 * xsputn; both append first, then share handOnLines and handOn.
 */
#include "platform/ConsoleTextBuffer.h"

#include <cstring>

namespace vantorel::platform {

ConsoleTextBuffer::ConsoleTextBuffer(StandardStream stream, std::streambuf* bytes, NonConsoleText form)
    : stream(stream), bytes(bytes), form(form) {}

ConsoleTextBuffer::~ConsoleTextBuffer() { handOn(pending.size()); }

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type character) {
    if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
    pending += traits_type::to_char_type(character);
    if (character == '\n' && !handOnLines()) return traits_type::eof();
    return character;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* data, std::streamsize count) {
    pending.append(data, static_cast<std::size_t>(count));
    // Only the text just added can end a line: text without a break waits without being searched again.
    if (std::memchr(data, '\n', static_cast<std::size_t>(count)) == nullptr) return count;
    return handOnLines() ? count : 0;
}

int ConsoleTextBuffer::sync() { return handOn(pending.size()) && bytes->pubsync() == 0 ? 0 : -1; }

bool ConsoleTextBuffer::handOnLines() {
    const std::size_t lastBreak = pending.rfind('\n');
    // With "ab\ncd" pending the last break is at 2, so 3 characters go out and "cd" waits.
    return lastBreak == std::string::npos || handOn(lastBreak + 1);
}

bool ConsoleTextBuffer::handOn(std::size_t length) {
    if (length == 0) return true;
    const std::string text = pending.substr(0, length);
    // Removed before the write is tried, so text that fails is not sent again by a later flush or
    // the destructor.
    pending.erase(0, length);
    if (writeToConsole(stream, text)) return true;
    const std::string converted = form == NonConsoleText::ConsoleEncoding ? toConsoleEncoding(text) : text;
    const auto size = static_cast<std::streamsize>(converted.size());
    return bytes->sputn(converted.data(), size) == size;
}

}  // namespace vantorel::platform
