#include "vrk/util/StringConvert.h"

#include <gtest/gtest.h>

#include <codecvt>
#include <cstdlib>
#include <locale>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vrk {
namespace {

TEST(StringConvert, IsUtf8AcceptsOnlyStrictlyWellFormedText) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"plain ascii", true},
        {"\xC3\xA9", true},           // U+00E9
        {"\xE2\x82\xAC", true},       // U+20AC
        {"\xF0\x9F\x98\x80", true},   // U+1F600
        {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
        {"\xEE\x80\x80", true},       // U+E000, just above them
        {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF
        {"\x80", false},              // a lone continuation byte
        {"\xC0\x80", false},          // overlong zero
        {"\xC1\xBF", false},          // overlong 0x7F
        {"\xE0\x80\x80", false},      // overlong 3-byte form
        {"\xE0\x9F\xBF", false},      // overlong U+07FF
        {"\xF0\x8F\xBF\xBF", false},  // overlong U+FFFF
        {"\xED\xA0\x80", false},      // a surrogate
        {"\xED\xBF\xBF", false},
        {"\xF4\x90\x80\x80", false},      // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false},  // 5-byte lead
        {"\xFF", false},
        {"a\xC3", false},  // cut short by the terminator
        {"\xE2\x82", false},
        {"\xE2\x28\xAC", false},  // a bad continuation byte
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(StringConvert::isUtf8(testCase.bytes.c_str()), testCase.valid)
            << testing::PrintToString(testCase.bytes);
    }
    EXPECT_TRUE(StringConvert::isUtf8(nullptr));
}

TEST(StringConvert, Utf8ToWstringDecodesLeniently) {
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const std::vector<Case> cases = {
        {"", u""},
        {"h\xC3\xA9llo", u"h\u00E9llo"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xC0\x80", std::u16string(1, u'\0')},  // overlong forms are accepted
        {"\xE0\x81\x81", u"A"},
        {"\xED\xA0\x80", std::u16string(1, char16_t(0xD800))},  // a surrogate value is kept
        {"\xF0\x9F\x98\x80", u"\U0001F600"},                    // above U+FFFF: a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xF8\x80\x80\x81\x81", u"A"},      // old 5-byte form of a small value
        {"\xFC\x80\x80\x80\x81\x81", u"A"},  // old 6-byte form
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(StringConvert::utf8ToWstring(testCase.bytes), testCase.expected)
            << testing::PrintToString(testCase.bytes);
    }
    EXPECT_EQ(StringConvert::utf8ToWstring("h\xC3\xA9llo").size(), 5u);
}

TEST(StringConvert, Utf8ToWstringRaisesBadConversionForMalformedText) {
    const std::vector<std::string> malformed = {
        "\xC3",  // cut off at the end
        "ab\xE2\x82",
        "\x80",  // a continuation byte where a character starts
        "a\xBF",
        "\xC3\x28",          // a bad continuation byte
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\xF9\x80\x80\x80\x80",
        "\xFE\x80\x80\x80\x80\x80",
    };
    for (const std::string& bytes : malformed) {
        try {
            StringConvert::utf8ToWstring(bytes);
            ADD_FAILURE() << "no error for " << testing::PrintToString(bytes);
        } catch (const std::range_error& error) {
            EXPECT_STREQ(error.what(), "bad conversion");
        }
    }
}

TEST(StringConvert, WstringToUtf8EncodesUnitsAndSurrogatePairs) {
    struct Case {
        std::u16string text;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u00E9", "\xC3\xA9"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)), "\xED\xA0\xBD"},  // a lone high surrogate
        {std::u16string(1, char16_t(0xDE00)) + u"a",
         "\xED\xB8\x80"
         "a"},  // a lone low surrogate
        {std::u16string(1, u'\0'), std::string(1, '\0')},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(StringConvert::wstringToUtf8(testCase.text), testCase.expected)
            << testing::PrintToString(testCase.expected);
        if (StringConvert::isUtf8(testCase.expected.c_str()) &&
            testCase.expected.find('\0') == std::string::npos) {
            EXPECT_EQ(StringConvert::utf8ToWstring(testCase.expected), testCase.text);
        }
    }
}

TEST(StringConvert, AppendUtf8AddsOneCodePointAfterWhatTheStringHolds) {
    struct Case {
        char32_t codePoint;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},  // a surrogate value: its own 3-byte form
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBD"},  // beyond Unicode: the replacement character
        {0xFFFFFFFF, "\xEF\xBF\xBD"},
    };
    for (const Case& testCase : cases) {
        std::string out = "x";
        StringConvert::appendUtf8(out, testCase.codePoint);
        EXPECT_EQ(out, "x" + testCase.expected) << std::hex << static_cast<std::uint32_t>(testCase.codePoint);
    }
}

// Each case runs in a fresh process (the locale is cached on first use), with LC_ALL as given.
TEST(StringConvert, UserLocaleIsTheEnvironmentsOrTheClassicOneAndIsKept) {
#if defined(_WIN32)
    EXPECT_EQ(StringConvert::userLocale().name(), "C");
    GTEST_SKIP() << "Windows: the C++ library (MinGW's) builds no locale but \"C\", so the user's locale is "
                    "always the classic one (checked above); the environment's locale names do not count";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* environment;
        const char* expectedName;
    };
    const std::vector<Case> cases = {
        {"xx_NOWHERE.NOT-INSTALLED", "C"},
        {"C", "C"},
        {"C.UTF-8", "C.UTF-8"},
    };
    for (const Case& testCase : cases) {
        if (std::string(testCase.expectedName) != "C") {
            try {
                std::locale probe(testCase.expectedName);
            } catch (const std::runtime_error&) {
                continue;  // not installed on this machine
            }
        }
        EXPECT_EXIT(
            {
                setenv("LC_ALL", testCase.environment, 1);
                const std::string first = StringConvert::userLocale().name();
                setenv("LC_ALL", "C", 1);  // later changes are not seen
                const std::string second = StringConvert::userLocale().name();
                std::exit(first == testCase.expectedName && second == first ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << testCase.environment;
    }
#endif
}

#if defined(_WIN32)
// Windows: the "C" locale stands for the ANSI code page. scripts/windows runs these tests in wine's
// default code page (1252) and once more under code page 936.
TEST(StringConvert, LocalTextUnderTheCLocaleIsTheAnsiCodePage) {
    const std::locale classic = std::locale::classic();
    EXPECT_EQ(StringConvert::localToWstring(std::string("ab\0cd", 5), classic), u"ab");
    EXPECT_EQ(StringConvert::localToWstring("", classic), u"");
    EXPECT_EQ(StringConvert::wstringToLocal(std::u16string(u"ab\0cd", 5), classic), "ab");
    EXPECT_EQ(StringConvert::wstringToLocal(u"\U0001F600", classic), "");  // in no ANSI code page
    EXPECT_EQ(StringConvert::wstringToLocal(u"a\xD83D" u"b", classic), "");  // half a pair: no character
    switch (::GetACP()) {
        case 1252:
            EXPECT_EQ(StringConvert::localToWstring("caf\xE9 \x80", classic), u"caf\u00E9 \u20AC");
            EXPECT_EQ(StringConvert::wstringToLocal(u"caf\u00E9 \u20AC", classic), "caf\xE9 \x80");
            EXPECT_EQ(StringConvert::wstringToLocal(u"\u4E2D", classic), "");  // not in the code page
            EXPECT_EQ(StringConvert::wstringToLocal(u"\u0100", classic), "");  // no look-alike "A" either
            EXPECT_EQ(StringConvert::localToUtf8("caf\xE9", classic), "caf\xC3\xA9");
            break;
        case 936:
            EXPECT_EQ(StringConvert::localToWstring("h\xD6\xD0\xCE\xC4", classic), u"h\u4E2D\u6587");
            EXPECT_EQ(StringConvert::localToWstring("cut\xD6", classic), u"");  // incomplete at the end
            EXPECT_EQ(StringConvert::wstringToLocal(u"h\u4E2D\u6587", classic), "h\xD6\xD0\xCE\xC4");
            EXPECT_EQ(StringConvert::wstringToLocal(u"\u0E01", classic), "");  // Thai: not in GBK
            EXPECT_EQ(StringConvert::localToUtf8("\xCF\xEE\xC4\xBF", classic), "\xE9\xA1\xB9\xE7\x9B\xAE");
            break;
        default:
            GTEST_SKIP() << "no cases for the ANSI code page " << ::GetACP();
    }
}
#else
// The "C" locale stands for services and CI without LANG: its local text is UTF-8.
TEST(StringConvert, LocalTextUnderTheCLocaleIsUtf8) {
    const std::locale classic = std::locale::classic();
    EXPECT_EQ(StringConvert::localToWstring("h\xC3\xA9\xE4\xB8\xAD", classic), u"h\u00E9\u4E2D");
    EXPECT_EQ(StringConvert::localToWstring("\xF0\x9F\x98\x80", classic), u"\U0001F600");
    EXPECT_EQ(StringConvert::localToWstring("bad\xC3", classic), u"");
    EXPECT_EQ(StringConvert::localToWstring(std::string("ab\0cd", 5), classic), u"ab");
    EXPECT_EQ(StringConvert::localToWstring("", classic), u"");
    EXPECT_EQ(StringConvert::wstringToLocal(u"h\u00E9\u4E2D", classic), "h\xC3\xA9\xE4\xB8\xAD");
    EXPECT_EQ(StringConvert::wstringToLocal(std::u16string(u"ab\0cd", 5), classic), "ab");
    // Half a pair is no character: it has no UTF-8 form.
    EXPECT_EQ(StringConvert::wstringToLocal(u"a\xD83D" u"b", classic), "");
    EXPECT_EQ(StringConvert::wstringToLocal(u"a\xDE00", classic), "");
    EXPECT_EQ(StringConvert::wstringToLocal(u"\xD83D\xDE00", classic), "\xF0\x9F\x98\x80");
    EXPECT_EQ(StringConvert::localToUtf8("project \xE4\xB8\xAD\xE6\x96\x87", classic),
              "project \xE4\xB8\xAD\xE6\x96\x87");
}
#endif

// A locale with a conversion facet of its own: the facet gets what wchar_t holds on the platform,
// code points (32 bits, Linux) or UTF-16 units (16 bits, Windows), so text outside U+FFFF comes out
// whole either way. The standard's UTF-8 facets are deprecated, but they are the ones both
// platforms' libraries have.
TEST(StringConvert, ALocalesOwnFacetGetsThePlatformsWideForm) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    using Facet = std::conditional_t<sizeof(wchar_t) == 2, std::codecvt_utf8_utf16<wchar_t>,
                                     std::codecvt_utf8<wchar_t>>;
    const std::locale utf8(std::locale::classic(), new Facet);
#pragma GCC diagnostic pop
    EXPECT_EQ(StringConvert::wstringToLocal(u"a\u4E2D\U0001F600", utf8), "a\xE4\xB8\xAD\xF0\x9F\x98\x80");
    EXPECT_EQ(StringConvert::localToWstring("a\xE4\xB8\xAD\xF0\x9F\x98\x80", utf8), u"a\u4E2D\U0001F600");
    EXPECT_EQ(StringConvert::localToWstring("bad\xFF", utf8), u"");
}

TEST(StringConvert, LocalTextFollowsTheLocalesCodeset) {
    std::locale utf8;
    try {
        utf8 = std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
        GTEST_SKIP() << "no C.UTF-8 locale on this machine";
    }
    EXPECT_EQ(StringConvert::localToWstring("h\xC3\xA9", utf8), u"h\u00E9");
    EXPECT_EQ(StringConvert::localToWstring("\xF0\x9F\x98\x80", utf8), u"\U0001F600");
    EXPECT_EQ(StringConvert::localToWstring("bad\xFF", utf8), u"");      // invalid in the codeset
    EXPECT_EQ(StringConvert::localToWstring("cut\xE4\xB8", utf8), u"");  // incomplete at the end
    EXPECT_EQ(StringConvert::localToWstring(std::string("ab\0cd", 5), utf8), u"ab");
    // Three bytes per character in this codeset: the output area is sized for it.
    EXPECT_EQ(StringConvert::wstringToLocal(u"\u4E2D\u6587", utf8), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(StringConvert::wstringToLocal(u"\U0001F600", utf8), "\xF0\x9F\x98\x80");
    EXPECT_EQ(StringConvert::localToUtf8("\xE4\xB8\xAD", utf8), "\xE4\xB8\xAD");
}

}  // namespace
}  // namespace vrk
