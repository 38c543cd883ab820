// Reads arbitrary bytes as a task file; checks that the result follows the magic and that the
// cameras never outnumber what the bytes after the header could hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "vrk/format/FCRTaskDeserializer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    vrk::FCRTaskDeserializer task;
    const bool read = task.deserialize(in);
    const bool magic = size >= 8 && data[0] == 'z' && data[1] == 'c' && data[2] == 'r' && data[3] == 't';
    if (read != magic) std::abort();
    // Each camera takes at least 48 bytes; the one whose read failed is still appended.
    if (read && task.GetCameraList().size() > (size - 8) / 48 + 1) std::abort();
    return 0;
}
