// Parses arbitrary bytes as the -config option text. Checks what the conversion and the splitting
// guarantee: keys and values are UTF-8, no key holds "-", ";" or "=", no value holds ";", and text
// that is not valid in the console's encoding gives the same settings as an empty text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "app/RunSettings.h"
#include "vrk/util/StringConvert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::size_t> invalid = vantorel::firstInvalidByte(text);
    if (invalid && *invalid > text.size()) std::abort();
    const bool consoleText = !invalid;
    const vantorel::RunSettings settings = vantorel::parseRunSettings(text);
    for (const auto& [key, value] : settings) {
        if (!vrk::StringConvert::isUtf8(key.c_str()) || !vrk::StringConvert::isUtf8(value.c_str()))
            std::abort();
        if (key.find_first_of("-;=") != std::string::npos) std::abort();
        if (value.find(';') != std::string::npos) std::abort();
    }
    if (!consoleText && settings != vantorel::parseRunSettings(std::string())) std::abort();
    return 0;
}
