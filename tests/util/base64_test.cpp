#include "vrk/util/Base64.h"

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

TEST(Base64, PaddedGroupsRuleSkipsBlanksAndGoesOnAfterPadding) {
    const std::vector<std::pair<std::string, std::string>> wellFormed = {
        {"", ""},
        {"Zm9vYmFy", "foobar"},
        {" Zm9v\r\nYm\tFy ", "foobar"},  // blanks and line breaks anywhere are skipped
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zg==Zm8=", "ffo"},  // a padded group does not end the text
        {"AAAA", std::string("\0\0\0", 3)},
        {"++8=", "\xFB\xEF"},
    };
    for (const auto& [text, bytes] : wellFormed) {
        std::string decoded = "stale";
        EXPECT_TRUE(Base64::base64Decode(text, Base64::DecodeRule::PaddedGroups, decoded)) << text;
        EXPECT_EQ(decoded, bytes) << text;
    }
    // Each malformed text, with the groups decoded before the fault.
    const std::vector<std::pair<std::string, std::string>> malformed = {
        {"Zm9", ""},  // a last group of fewer than four
        {"Zm9vY", "foo"},
        {"Zm9v*mFy", "foo"},  // outside the alphabet
        {"Zm9vYm*y", "foo"},
        {"=m9v", ""},  // padding among the first two characters
        {"Z=9v", ""},
        {"Zg=*", ""},         // nor may the fourth be outside the alphabet
        {"YQ=a", ""},         // a padded third character pads the fourth too
        {"Zg=A", ""},
        {"Zm9vYQ=a", "foo"},
        {"Zm9v-A==", "foo"},  // the URL-safe alphabet is not this one
        {std::string("Zm\0v", 4), ""},
    };
    for (const auto& [text, bytes] : malformed) {
        std::string decoded;
        EXPECT_FALSE(Base64::base64Decode(text, Base64::DecodeRule::PaddedGroups, decoded)) << text;
        EXPECT_EQ(decoded, bytes) << text;
    }
    std::string decoded;
    EXPECT_TRUE(Base64::base64Decode("Zm9v\nYmFy", Base64::DecodeRule::LongestPrefix, decoded));
    EXPECT_EQ(decoded, "foo");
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
