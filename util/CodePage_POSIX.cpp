#include "vrk/util/CodePage.h"

namespace vrk::codepage {

std::optional<unsigned> classicCodePage() { return std::nullopt; }

std::optional<std::u16string> toUtf16(const std::string&, unsigned, bool) { return std::nullopt; }

std::optional<std::string> fromUtf16(const std::u16string&, unsigned) { return std::nullopt; }

}  // namespace vrk::codepage
