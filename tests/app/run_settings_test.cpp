#include "app/RunSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantorel {
namespace {

TEST(RunSettingsTest, ParsesPieces) {
    const struct {
        const char* config;
        RunSettings expected;
    } cases[] = {
        {"", {{"", ""}}},
        {"username=u;password=cGFzcw==;projectname=p",
         {{"username", "u"}, {"password", "cGFzcw=="}, {"projectname", "p"}}},
        {"  \" a=1;b=2 \"  ", {{"a", "1"}, {"b", "2"}}},
        {"a = 1", {{"a ", " 1"}}},
        {"a=1;;b=2;", {{"a", "1"}, {"b", "2"}, {"", ""}}},
        {"flag", {{"flag", "flag"}}},
        {"-x-y", {{"xy", "-x-y"}}},
        {"=skipped;k=v", {{"k", "v"}}},
        {"-user-name=a=b", {{"username", "a=b"}}},
        {"k=1;k=2", {{"k", "2"}}},
        {"a b=c d", {{"a b", "c d"}}},
        {" \" \" ", {{"\"\"", "\"\""}}},  // only blanks and quotes: blanks removed, quotes kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseRunSettings(c.config), c.expected) << "config: [" << c.config << "]";
    }
}

// What the parser does on its own rules and a user may not mean is said; values never are.
TEST(RunSettingsTest, WarnsAboutPiecesThatMayNotBeMeant) {
    const struct {
        const char* config;
        std::vector<std::string> warnings;
    } cases[] = {
        {"", {}},
        {"username=u;password=cGFzcw==;projectname=p", {}},
        {"password=one;-pass-word=two",
         {"the key \"password\" is given more than once in -config (pieces 1 and 2); the last value is "
          "used"}},
        {"a=1;secretpass",
         {"the piece 2 of -config has no \"=\"; it is stored as a key whose value is the piece itself (not "
          "shown)"}},
        {"a=1;;b=2",
         {"the piece 2 of -config is empty (\";;\" or a \";\" at an end); it is stored as a setting with an "
          "empty key"}},
        {"a=1;",
         {"the piece 2 of -config is empty (\";;\" or a \";\" at an end); it is stored as a setting with an "
          "empty key"}},
        {"=x;a=1", {"the piece 1 of -config starts with \"=\" (no key); it is skipped"}},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> warnings = runSettingsWarnings(c.config);
        EXPECT_EQ(warnings, c.warnings) << "config: [" << c.config << "]";
        for (const std::string& warning : warnings) {
            EXPECT_EQ(warning.find("one"), std::string::npos);
            EXPECT_EQ(warning.find("two"), std::string::npos);
            EXPECT_EQ(warning.find("secretpass"), std::string::npos);
        }
    }
}

TEST(RunSettingsTest, Utf8TextArrivesUnchanged) {
    // With a C or UTF-8 locale the local text is UTF-8 already.
    const std::string name = "\xE9\xA1\xB9\xE7\x9B\xAE";  // a two-character Chinese project name
    EXPECT_EQ(parseRunSettings("projectname=" + name).at("projectname"), name);
}

// Text that the console's encoding cannot read is found where it stops (the tests run in a UTF-8
// locale, or "C", taken as UTF-8; on Windows arguments are UTF-8).
TEST(RunSettingsTest, FindsTheFirstByteThatIsNotText) {
    const struct {
        std::string text;
        std::optional<std::size_t> invalid;
    } cases[] = {
        {"projectname=Hall", std::nullopt}, {"", std::nullopt}, {"projectname=\xE4\xB8\xAD", std::nullopt},
        {"projectname=\xe9t\xe9", 12},      {"\xFF", 0},        {"ab\xE4\xB8", 2},  // cut short at the end
    };
    for (const auto& c : cases) EXPECT_EQ(firstInvalidByte(c.text), c.invalid) << c.text;
}

}  // namespace
}  // namespace vantorel
