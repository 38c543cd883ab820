// Tests arbitrary bytes with isUtf8 and decodes them with utf8ToWstring; strictly valid UTF-8 must
// decode and encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale>
#include <stdexcept>
#include <string>

#include "vrk/util/StringConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool valid = vrk::StringConvert::isUtf8(bytes.c_str());
    const bool wholeText = bytes.find('\0') == std::string::npos;
    try {
        const std::u16string wide = vrk::StringConvert::utf8ToWstring(bytes);
        if (valid && wholeText && vrk::StringConvert::wstringToUtf8(wide) != bytes) {
            std::abort();
        }
    } catch (const std::range_error&) {
        if (valid && wholeText) {
            std::abort();
        }
    }
    // Arbitrary units (lone surrogates included) always encode.
    std::u16string units(size / 2, u'\0');
    if (!units.empty()) {
        std::memcpy(&units[0], data, units.size() * 2);
    }
    const std::string encoded = vrk::StringConvert::wstringToUtf8(units);
    if (encoded.size() > units.size() * 3) {
        std::abort();
    }
    const std::u16string local = vrk::StringConvert::localToWstring(bytes, std::locale::classic());
    if (local.size() > bytes.size()) {
        std::abort();
    }
    return 0;
}
