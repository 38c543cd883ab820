#include "client/ServiceEndpoints.h"

#include <gtest/gtest.h>

#include <cctype>

namespace vantorel {
namespace {

TEST(PercentEncoding, KeepsUnreservedAndEncodesEveryOtherByte) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b", "a%20b"},
        {"job/1?x=2&y#", "job%2F1%3Fx%3D2%26y%23"},
        {"\xC3\xA9", "%C3%A9"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"+%", "%2B%25"},
    };
    for (const Case& c : cases) EXPECT_EQ(percentEncode(c.text), c.encoded) << c.text;
}

TEST(PercentEncoding, EveryByteValue) {
    static const char hexDigits[] = "0123456789ABCDEF";
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const bool unreserved =
            std::isalnum(value) || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        const std::string expected = unreserved
                                         ? std::string(1, byte)
                                         : std::string{'%', hexDigits[value >> 4], hexDigits[value & 15]};
        EXPECT_EQ(percentEncode(std::string(1, byte)), expected) << value;
    }
}

}  // namespace
}  // namespace vantorel
