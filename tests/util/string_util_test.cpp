/*
 * Pins down the results of the StringCompare and StringUtil helpers on fixed inputs. Short
 * predicates are asserted directly; matching, splitting, tokenising, trimming and path handling
 * run through tables whose loops print the failing input. The rows concentrate on edge cases such
 * as empty text, leading delimiters and unclosed quotes, where the helpers follow rules of their
 * own. The tests share no state, so they can run in any order.
 */
#include "vrk/util/StringUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vrk/util/StringCompare.h"

namespace vrk {
namespace {

using Strings = std::vector<std::string>;

TEST(StringCompare, ComparesWithAndWithoutCase) {
    EXPECT_TRUE(StringCompare::caseInSensEqual("Hello", "hELLO"));
    EXPECT_FALSE(StringCompare::caseInSensEqual("abc", "abcd"));
    EXPECT_FALSE(StringCompare::caseInSensEqual("a\xE9", "A\xC9"));  // only ASCII letters fold
    // '[' is 0x5B and '{' is 0x7B. They differ only in bit 0x20, as 'A' and 'a' do, so folding by
    // that bit without checking for a letter would make them equal.
    EXPECT_FALSE(StringCompare::caseInSensEqual("[", "{"));
    EXPECT_TRUE(StringCompare::caseSensEqual("", ""));
    EXPECT_FALSE(StringCompare::caseSensEqual("a", "A"));
    // The explicit length 3 keeps the NUL and the 'b' after it; built from the literal alone, each
    // string would end after 'a'.
    EXPECT_TRUE(StringCompare::caseSensEqual(std::string("a\0b", 3), std::string("a\0b", 3)));
}

TEST(StringUtil, StartsWithAndEndsWith) {
    // An empty prefix or suffix is never found here, although by the usual convention each string
    // starts and ends with the empty one.
    EXPECT_FALSE(StringUtil::startsWith("abc", "", false));
    EXPECT_FALSE(StringUtil::endsWith("abc", "", true));
    // A suffix longer than the text has to fail before a start position is computed, since 1 - 3
    // wraps around in unsigned sizes.
    EXPECT_FALSE(StringUtil::endsWith("c", "abc", false));
    EXPECT_FALSE(StringUtil::startsWith("a", "abc", false));
    EXPECT_TRUE(StringUtil::startsWith("Config.JSON", "config", true));
    EXPECT_FALSE(StringUtil::startsWith("Config.JSON", "config", false));
    EXPECT_TRUE(StringUtil::endsWith("Config.JSON", ".json", true));
    EXPECT_FALSE(StringUtil::endsWith("Config.JSON", ".json", false));
    EXPECT_TRUE(StringUtil::endsWith("abc", "abc", false));
}

TEST(StringUtil, MatchTable) {
    struct Case {
        std::string text;
        std::string pattern;
        // The meaning is the reverse of the last argument of startsWith and endsWith, where true
        // ignores case.
        bool caseSensitive;
        bool matches;
    };
    // The pattern has to cover the whole text, so an empty pattern matches nothing but the empty
    // text.
    const std::vector<Case> cases = {
        {"Scene.TXT", "*.txt", false, true},
        {"Scene.TXT", "*.txt", true, false},
        {"abc", "a*", true, true},
        {"", "*", true, true},
        {"", "", true, true},
        {"a", "", true, false},
        {"", "a", true, false},
        {"aba", "*a", true, false},  // the pattern is used up before the string
        {"aab", "*ab", true, true},  // the wildcard is tried again after a mismatch
        {"abc", "abc", true, true},
        {"abc", "abd", true, false},
        {"abcdef", "a*d*f", true, true},
        {"abc", "a?c", true, false},  // '?' is no wildcard
        {"abc", "**", true, true},
        {"x.tar.gz", "*.gz", true, true},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(StringUtil::match(testCase.text, testCase.pattern, testCase.caseSensitive),
                  testCase.matches)
            << "'" << testCase.text << "' against '" << testCase.pattern << "'";
    }
}

TEST(StringUtil, SplitTable) {
    struct Case {
        std::string text;
        std::string delimiters;
        // 0 sets no limit. Otherwise the text left after that many splits stays whole as the last
        // piece.
        std::uint32_t maxSplits;
        // A run of delimiters is kept as one piece: "a, b" split at ',' and ' ' gives ", " between
        // "a" and "b", not two pieces.
        bool keepDelimiters;
        Strings expected;
    };
    // Empty pieces are dropped, so ",,," gives an empty list, while the empty text gives a list
    // holding one empty string.
    const std::vector<Case> cases = {
        {"a,b,,c", ",", 0, false, {"a", "b", "c"}},
        {",a,", ",", 0, false, {"a"}},
        {"", ",", 0, false, {""}},
        {",,,", ",", 0, false, {}},
        {"a,b,c", ",", 1, false, {"a", "b,c"}},
        {"a,b,c", ",", 2, false, {"a", "b", "c"}},
        {"a,b,c", "", 0, false, {"a,b,c"}},
        {",a,b", ",", 1, false, {"a,b"}},  // the leading delimiter used the only split
        {"a, b", ", ", 0, true, {"a", ", ", "b"}},
        {"a,", ",", 0, true, {"a", ","}},
        {"one two\tthree", " \t", 0, false, {"one", "two", "three"}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(StringUtil::split(testCase.text, testCase.delimiters, testCase.maxSplits,
                                    testCase.keepDelimiters),
                  testCase.expected)
            << "'" << testCase.text << "'";
    }
}

TEST(StringUtil, TokeniseTable) {
    struct Case {
        std::string text;
        std::uint32_t maxSplits;
        Strings expected;
    };
    // Spaces split outside quotes and are kept inside them, and closing quotes are dropped. Runs
    // of spaces leave no empty tokens, but a quote opened at the very end does.
    const std::vector<Case> cases = {
        {"a \"b c\" d", 0, {"a", "b c", "d"}},
        {"a \"b", 0, {"a", "b"}},  // an unclosed quote runs to the end
        {"a \"", 0, {"a", ""}},
        {"\"\" a", 0, {" a"}},  // the empty quoted section does not close
        {"", 0, {""}},
        {"  a  b ", 0, {"a", "b"}},
        {"a b c", 1, {"a", "b c"}},
        {"\"x y\"", 0, {"x y"}},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(StringUtil::tokenise(testCase.text, " ", "\"", testCase.maxSplits), testCase.expected)
            << "'" << testCase.text << "'";
    }
}

TEST(StringUtil, TrimAndCaseChanges) {
    struct TrimCase {
        std::string text;
        bool left;
        bool right;
        std::string expected;
    };
    // Text made only of whitespace becomes empty whichever side is trimmed, as the trimmed run
    // then reaches the other end.
    const std::vector<TrimCase> trims = {
        {"  a b \r\n", true, true, "a b"},
        {"  a b \r\n", true, false, "a b \r\n"},
        {"  a b \r\n", false, true, "  a b"},
        {" \t\r\n ", true, true, ""},
        {" \t\r\n ", true, false, ""},
        {" \t\r\n ", false, true, ""},
        {"", true, true, ""},
    };
    for (const TrimCase& testCase : trims) {
        std::string text = testCase.text;
        StringUtil::trim(text, testCase.left, testCase.right);
        // PrintToString writes tabs and line ends as escapes, which would be invisible in the
        // plain text.
        EXPECT_EQ(text, testCase.expected) << testing::PrintToString(testCase.text);
    }

    // A word starts after a space but not after a tab, so "world" keeps its small letter.
    std::string title = "hello big\tworld";
    StringUtil::toTitleCase(title);
    EXPECT_EQ(title, "Hello Big\tworld");
    std::string empty;
    StringUtil::toTitleCase(empty);
    EXPECT_EQ(empty, "");
    // The byte 0xC9 lies outside ASCII and has to pass through both conversions unchanged.
    std::string mixed = "MiXeD \xC9 1";
    StringUtil::toLowerCase(mixed);
    EXPECT_EQ(mixed, "mixed \xC9 1");
    StringUtil::toUpperCase(mixed);
    EXPECT_EQ(mixed, "MIXED \xC9 1");
}

TEST(StringUtil, NormalizeFilePathTable) {
    struct Case {
        std::string path;
        bool lowerCase;
        std::string expected;
    };
    // A ".." removes the name before it if there is one: in "a/../../b" the first removes "a" and
    // the second stays, giving "../b". Leading and doubled separators go, a trailing one stays,
    // and an embedded NUL ends the path.
    const std::vector<Case> cases = {
        {"a/b/../c/./d.txt", false, "a/c/d.txt"},
        {"/x//Y/", true, "x/y/"},
        {"/x//Y/", false, "x/Y/"},
        {"a\\b", false, "a/b"},
        {"../../a/../b", false, "../../b"},
        {"a/../../b", false, "../b"},
        {"a/b/..", false, "a/b/.."},  // a '..' without a separator is a name
        {"./a", false, "a"},
        {".", false, "."},
        {"", false, ""},
        {"dir/sub/../../x", false, "x"},
        {std::string("ab\0cd", 5), false, "ab"},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(StringUtil::normalizeFilePath(testCase.path, testCase.lowerCase), testCase.expected)
            << "'" << testCase.path << "'";
    }
    // The "/../" cancels the 600 letters before it and "/./" shrinks to one slash, so 1608
    // characters come down to 1002.
    const std::string longPath = std::string(600, 'a') + "/../" + std::string(1000, 'B') + "/./c";
    EXPECT_EQ(StringUtil::normalizeFilePath(longPath, true), std::string(1000, 'b') + "/c");
}

TEST(StringUtil, ReplaceAllAndPaths) {
    // Replaced text is not searched again: three letters become six, where rescanning would never
    // finish.
    EXPECT_EQ(StringUtil::replaceAll("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(StringUtil::replaceAll("a-b-c", "-", ""), "abc");
    EXPECT_EQ(StringUtil::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(StringUtil::standardisePath("a\\b"), "a/b/");
    EXPECT_EQ(StringUtil::standardisePath("a/"), "a/");
    // Even an empty path gains the final slash, whereas splitFullFilename leaves the path of a
    // bare name empty.
    EXPECT_EQ(StringUtil::standardisePath(""), "/");

    struct FileCase {
        std::string qualifiedName;
        std::string baseName;
        std::string extension;
        std::string path;
    };
    const std::vector<FileCase> files = {
        {"C:\\dir\\file.txt", "file", "txt", "C:/dir/"},
        {"file.txt", "file", "txt", ""},
        {"dir\\name.ext", "name", "ext", "dir/"},
        {"dir/noext", "noext", "", "dir/"},
        {"", "", "", ""},
    };
    for (const FileCase& file : files) {
        // Declared inside the loop so that no row can pass on values left by the row before.
        std::string baseName, extension, path;
        StringUtil::splitFullFilename(file.qualifiedName, baseName, extension, path);
        EXPECT_EQ(baseName, file.baseName) << file.qualifiedName;
        EXPECT_EQ(extension, file.extension) << file.qualifiedName;
        EXPECT_EQ(path, file.path) << file.qualifiedName;
    }

    std::string baseName, path, extension;
    StringUtil::splitFilename("C:\\dir\\file.txt", baseName, path);
    EXPECT_EQ(baseName, "file.txt");
    EXPECT_EQ(path, "C:/dir/");
    // `path` still holds "C:/dir/" here, so the empty result shows that the call overwrites it.
    StringUtil::splitFilename("file.txt", baseName, path);
    EXPECT_EQ(baseName, "file.txt");
    EXPECT_EQ(path, "");
    StringUtil::splitBaseFilename("archive.tar.gz", baseName, extension);
    EXPECT_EQ(baseName, "archive.tar");
    EXPECT_EQ(extension, "gz");
    // The cut is at the last dot, even one inside a folder name, so a folder has to be split off
    // beforehand.
    StringUtil::splitBaseFilename("dir.x/file", baseName, extension);
    EXPECT_EQ(baseName, "dir");
    EXPECT_EQ(extension, "x/file");
}

}  // namespace
}  // namespace vrk
