#include "client/PercentEncoding.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vantorel
