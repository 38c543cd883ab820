// JsonWriter: streams one JSON document, indented, with the number and string forms vrktool needs.
#ifndef VRKTOOL_JSONWRITER_H
#define VRKTOOL_JSONWRITER_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vrktool {

/// Writes a JSON document to a stream, value by value. Objects and arrays are opened and closed
/// explicitly; inside an object every value is preceded by `key`. Containers opened as compact are
/// written on one line (used for small value records), others one member per line, indented by two
/// spaces per level up to `kMaxIndentedDepth` levels (deeper levels keep that indentation).
///
/// The text is gathered in a buffer of its own (64 KiB) and handed to the stream whenever it fills,
/// by `flush` and `finish`, and when the writer is destroyed; the document is never held whole. The
/// stream's state tells whether the writes succeeded.
///
/// Forms (a general JSON library does not give these):
/// - a float is written as the shortest text that reads back as the same 32-bit value; NaN and the
///   infinities are written as the strings "NaN", "Infinity", "-Infinity";
/// - a UTF-16 string is written as UTF-8; a surrogate pair becomes its 4-byte character, an unpaired
///   surrogate its \uXXXX escape, so nothing is lost and the output stays valid UTF-8;
/// - a byte string (and a narrow key) is written byte by byte as the characters U+0000 to U+00FF.
class JsonWriter {
  public:
    static constexpr std::size_t kMaxIndentedDepth = 64;

    explicit JsonWriter(std::ostream& output);
    /// Hands what is still buffered to the stream.
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void beginObject(bool compact = false) { open('{', compact); }
    void endObject() { close('}'); }
    void beginArray(bool compact = false) { open('[', compact); }
    void endArray() { close(']'); }
    /// The member name of the next value (inside an object).
    void key(std::string_view name);
    void key(const std::u16string& name);

    void value(float number);
    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint32_t number) { value(static_cast<std::int64_t>(number)); }
    void value(std::int32_t number) { value(static_cast<std::int64_t>(number)); }
    void value(const std::u16string& text);
    void bytesValue(std::string_view bytes);

    /// One member of `floatObject`.
    struct FloatMember {
        std::string_view name;
        float value;
    };
    /// Writes the compact object {"name": value, ...}: the same text as `beginObject(true)`, `key` and
    /// `value` for each member, `endObject`, in one step (the small float records that make up most
    /// of a scene).
    void floatObject(std::initializer_list<FloatMember> members);

    /// Ends the document with a newline and hands the buffered text to the stream.
    void finish();
    /// Hands the buffered text to the stream.
    void flush();

    /// The float form described above, without quotes for numbers.
    static std::string floatText(float number);
    /// The quoted JSON string of a UTF-16 text.
    static std::string quoted(const std::u16string& text);

  private:
    struct Level {
        bool compact;
        bool empty;
    };
    void open(char bracket, bool compact);
    void close(char bracket);
    /// Writes the separator and indentation that come before a value or key.
    void beforeItem();
    void newLine(std::size_t depth);
    /// Room for `size` more characters in the buffer, or null when it cannot hold that many.
    char* room(std::size_t size);
    void append(const char* data, std::size_t size);
    void append(char character);
    void appendFloat(float number);
    void appendQuoted(const std::u16string& text);

    std::ostream& output_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    std::vector<Level> levels_;
    bool afterKey_ = false;
    std::string lineStart_;  // a line end followed by the deepest indentation used so far
    std::string scratch_;    // reused for quoted text
    std::u16string wideScratch_;
};

}  // namespace vrktool

#endif  // VRKTOOL_JSONWRITER_H
