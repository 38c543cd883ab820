// Runs split, tokenise, match and normalizeFilePath on pieces of arbitrary input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vrk/util/StringUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    // The first '\x01' separates the text from the pattern / delimiter set.
    const std::size_t cut = input.find('\x01');
    const std::string text = input.substr(0, cut);
    const std::string other = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    const std::uint32_t maxSplits = flags & 0x07;

    std::size_t splitBytes = 0;
    for (const std::string& part : vrk::StringUtil::split(text, other, maxSplits, (flags & 0x08) != 0)) {
        splitBytes += part.size();
    }
    if (splitBytes > text.size()) {
        std::abort();
    }
    const std::string quotes = other.empty() ? std::string("\"") : other.substr(0, 1);
    vrk::StringUtil::tokenise(text, other, quotes, maxSplits);
    vrk::StringUtil::match(text, other, (flags & 0x10) != 0);
    if (vrk::StringUtil::match(text, text, true) && text.find('*') == std::string::npos) {
        // a text without wildcards matches itself; nothing to check beyond not crashing otherwise
    } else if (text.find('*') == std::string::npos) {
        std::abort();
    }
    const std::string normalized = vrk::StringUtil::normalizeFilePath(input, (flags & 0x20) != 0);
    if (normalized.size() > input.size()) {
        std::abort();
    }
    return 0;
}
