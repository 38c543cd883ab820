#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
    EXPECT_EQ(JsonWriter::floatText(std::nanf("")), "\"NaN\"");
    EXPECT_EQ(JsonWriter::floatText(1.0f / 0.0f), "\"Infinity\"");
    EXPECT_EQ(JsonWriter::floatText(-1.0f / 0.0f), "\"-Infinity\"");

    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        if (!std::isfinite(value)) continue;
        const float back = std::strtof(JsonWriter::floatText(value).c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&back, &value, sizeof(value)), 0) << JsonWriter::floatText(value);
    }
}

TEST(JsonWriter, WideStringsBecomeUtf8WithLoneSurrogatesEscaped) {
    EXPECT_EQ(JsonWriter::quoted(u"a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
    EXPECT_EQ(JsonWriter::quoted(u"\u00e9\u4e2d"), "\"\xc3\xa9\xe4\xb8\xad\"");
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

}  // namespace
}  // namespace vrktool
