/*
 * Checks JsonWriter's output text against exact strings and against a second way of producing the
 * same document. The static helpers floatText and quoted are tested directly; the other tests
 * drive a writer through begin, key, value and end calls into a string stream and compare what
 * arrives there. Text may still sit in the writer's buffer while it is in use, so the stream is
 * read only after finish() or after the writer is destroyed. Non-ASCII results are spelled as
 * UTF-8 bytes, which keeps the expectations independent of the source encoding.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "JsonWriter.h"

namespace vrktool {
namespace {

TEST(JsonWriter, FloatsUseTheShortestTextThatReadsBackAsTheSameFloat) {
    EXPECT_EQ(JsonWriter::floatText(0.1f), "0.1");
    EXPECT_EQ(JsonWriter::floatText(1.0f), "1");
    EXPECT_EQ(JsonWriter::floatText(-0.0f), "-0");
    EXPECT_EQ(JsonWriter::floatText(1.0f / 3.0f), "0.33333334");
    EXPECT_EQ(JsonWriter::floatText(1e30f), "1e+30");
    // The smallest subnormal is about 1.4e-45, but one digit is enough: no other float lies nearer
    // to 1e-45.
    EXPECT_EQ(JsonWriter::floatText(std::numeric_limits<float>::denorm_min()), "1e-45");
    EXPECT_EQ(JsonWriter::floatText(-std::numeric_limits<float>::max()), "-3.4028235e+38");
    EXPECT_EQ(JsonWriter::floatText(std::nanf("")), "\"NaN\"");
    EXPECT_EQ(JsonWriter::floatText(1.0f / 0.0f), "\"Infinity\"");
    EXPECT_EQ(JsonWriter::floatText(-1.0f / 0.0f), "\"-Infinity\"");

    // The fixed seed gives the same bit patterns on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        // NaN and the infinities are written as quoted words, which strtof cannot read back from
        // the opening quote.
        if (!std::isfinite(value)) continue;
        const float back = std::strtof(JsonWriter::floatText(value).c_str(), nullptr);
        // Comparing bytes also catches a lost sign of zero, since -0.0f == 0.0f would pass.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof(value)), 0) << JsonWriter::floatText(value);
    }
}

TEST(JsonWriter, WideStringsBecomeUtf8WithLoneSurrogatesEscaped) {
    EXPECT_EQ(JsonWriter::quoted(u"a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    EXPECT_EQ(JsonWriter::quoted(u"\u00e9\u4e2d"), "\"\xc3\xa9\xe4\xb8\xad\"");
    // In UTF-16 this character is the pair D83D DE00; the pair must merge into one four-byte
    // sequence, not two escapes.
    EXPECT_EQ(JsonWriter::quoted(u"\U0001F600"), "\"\xf0\x9f\x98\x80\"");
    EXPECT_EQ(JsonWriter::quoted(std::u16string{0xD800, u'x'}), "\"\\uD800x\"");
    EXPECT_EQ(JsonWriter::quoted(std::u16string{u'x', 0xDC00}), "\"x\\uDC00\"");
}

TEST(JsonWriter, NestedContainersAndCompactRecords) {
    std::ostringstream out;
    JsonWriter json(out);
    json.beginObject();
    json.key("A");
    json.beginArray();
    // The true argument keeps this object on one line, while the containers around it are indented
    // by two spaces a level.
    json.beginObject(true);
    json.key("X");
    json.value(1.5f);
    json.key("Y");
    json.value(true);
    json.endObject();
    json.endArray();
    json.key("B");
    json.beginArray();
    json.endArray();
    json.key(u"\u00e9");
    json.value(std::uint32_t{4294967295u});
    json.endObject();
    json.finish();
    EXPECT_EQ(
        out.str(),
        "{\n  \"A\": [\n    {\"X\": 1.5, \"Y\": true}\n  ],\n  \"B\": [],\n  \"\xc3\xa9\": 4294967295\n}\n");
}

// floatObject is a shortcut: it must give the same text as the member-by-member calls, wherever it stands.
TEST(JsonWriter, FloatObjectsReadLikeMemberByMemberObjects) {
    const float infinity = std::numeric_limits<float>::infinity();
    auto document = [&](bool shortcut) {
        std::ostringstream out;
        JsonWriter json(out);
        auto record = [&](float x, float y, std::string_view yName = "Y") {
            // Both branches must describe the same record, because the test compares the two
            // resulting documents as whole strings.
            if (shortcut) {
                json.floatObject({{"X", x}, {yName, y}});
                return;
            }
            json.beginObject(true);
            json.key("X");
            json.value(x);
            json.key(yName);
            json.value(y);
            json.endObject();
        };
        json.beginObject();
        json.key("list");
        json.beginArray();
        record(0.1f, -infinity);
        // Covers NaN, which becomes a quoted word, and a subnormal number.
        record(std::nanf(""), 3e-39f);
        json.endArray();
        json.key("inline");
        json.beginArray(true);
        record(1, 2);
        record(3, 4, "quote\"d");
        json.endArray();
        json.endObject();
        json.finish();
        return out.str();
    };
    EXPECT_EQ(document(true), document(false));
    EXPECT_NE(document(true).find("{\"X\": 0.1, \"Y\": \"-Infinity\"}"), std::string::npos) << document(true);
    EXPECT_NE(document(true).find("[{\"X\": 1, \"Y\": 2}, {\"X\": 3, \"quote\\\"d\": 4}]"),
              std::string::npos);
}

TEST(JsonWriter, NarrowKeysAndByteStringsAreLatin1) {
    std::ostringstream out;
    {
        JsonWriter json(out);
        json.beginObject(true);
        json.key("plain");
        // The explicit length 3 keeps the zero byte, at which a plain C string would end.
        json.bytesValue(std::string("a\xE9\0", 3));
        json.key("caf\xE9 \"q\"");
        json.value(false);
        json.endObject();
    }  // the rest is handed to the stream when the writer goes
    // Without finish() there is no newline at the end, unlike in the documents above.
    EXPECT_EQ(out.str(), "{\"plain\": \"a\xC3\xA9\\u0000\", \"caf\xC3\xA9 \\\"q\\\"\": false}");
}

// The document passes through a buffer of its own; nothing is lost or reordered where it fills, also
// for a single string longer than the buffer.
TEST(JsonWriter, LongDocumentsAreStreamedWhole) {
    std::ostringstream out;
    std::string expected = "[";
    JsonWriter json(out);
    json.beginArray(true);
    for (std::int64_t number = 0; number < 30000; ++number) {
        json.value(number * 7919);
        expected += (number > 0 ? ", " : "") + std::to_string(number * 7919);
    }
    // Each of these characters takes two bytes in UTF-8, so this one value adds 200000 bytes
    // between its quotes.
    const std::u16string text(100000, u'\u00E9');
    json.value(text);
    expected += ", " + JsonWriter::quoted(text) + "]\n";
    json.endArray();
    json.finish();
    EXPECT_EQ(out.str(), expected);
}

}  // namespace
}  // namespace vrktool
