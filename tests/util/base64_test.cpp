#include "util/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrk {
namespace {

std::string encode(const std::string& bytes) {
    return Base64::base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<std::uint32_t>(bytes.size()));
}

TEST(Base64, EncodesWithPadding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFF\xFF", "////"},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xFB\xEF", "++8="},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(encode(bytes), text) << text;
    }
    EXPECT_EQ(Base64::base64Encode(nullptr, 0), "");
}

TEST(Base64, DecodesTheLongestAcceptablePrefix) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"Zg==", "f"},
        {"Zg", "f"},  // padding is not required
        {"Zm8=", "fo"},
        {"Zm8", "fo"},
        {"Zm9vYmFy", "foobar"},
        {"Zm9vY", "foo"},       // a single leftover character gives nothing
        {"=Zm9v", ""},          // stops at the first '='
        {" Zm9v", ""},          // and at the first character outside the alphabet
        {"Zm9v\nYmFy", "foo"},  // a line break ends the decoding
        {"Zm9v=YmFy", "foo"},
        {"Zm9v*YmFy", "foo"},
        {"AAAA", std::string("\0\0\0", 3)},  // zero bytes are kept
        {"////", "\xFF\xFF\xFF"},
        {"++8=", "\xFB\xEF"},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(Base64::base64Decode(text), bytes) << text;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::string bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.push_back(static_cast<char>(value));
    }
    for (std::size_t length = 0; length <= bytes.size(); length += 37) {
        const std::string part = bytes.substr(0, length);
        EXPECT_EQ(Base64::base64Decode(encode(part)), part);
    }
    EXPECT_EQ(Base64::alphabet().size(), 64u);
    EXPECT_EQ(Base64::alphabet().back(), '/');
}

}  // namespace
}  // namespace vrk
