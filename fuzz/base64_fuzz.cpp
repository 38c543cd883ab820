// Decodes arbitrary text, and checks that encoding then decoding gives the bytes back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vrk/util/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string decoded = vrk::Base64::base64Decode(text);
    if (decoded.size() > size) {
        std::abort();
    }
    const std::string encoded = vrk::Base64::base64Encode(data, static_cast<std::uint32_t>(size));
    if (encoded.size() != (size + 2) / 3 * 4 || vrk::Base64::base64Decode(encoded) != text) {
        std::abort();
    }
    return 0;
}
