#include "vrk/util/MemoryStream.h"

namespace vrk {

MemoryIOS::MemoryIOS(char* block, std::int64_t size) : buffer_(block, size) { init(&buffer_); }

MemoryIOS::~MemoryIOS() = default;

// The input stream's buffer spans the block for writing too, but nothing on an input stream writes.
MemoryInputStream::MemoryInputStream(const char* block, std::int64_t size)
    : MemoryIOS(const_cast<char*>(block), size), std::istream(&buffer_) {}

MemoryInputStream::~MemoryInputStream() = default;

MemoryOutputStream::MemoryOutputStream(char* block, std::int64_t size)
    : MemoryIOS(block, size), std::ostream(&buffer_) {}

MemoryOutputStream::~MemoryOutputStream() = default;

}  // namespace vrk
