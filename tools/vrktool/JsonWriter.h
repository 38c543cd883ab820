// JsonWriter: streams one JSON document, indented, with the number and string forms vrktool needs.
#ifndef VRKTOOL_JSONWRITER_H
#define VRKTOOL_JSONWRITER_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vrktool {

/// Writes a JSON document to a stream, value by value. Objects and arrays are opened and closed
/// explicitly; inside an object every value is preceded by `key`. Containers opened as compact are
/// written on one line (used for small value records), others one member per line, indented by two
/// spaces.
///
/// Forms (a general JSON library does not give these):
/// - a float is written with the fewest significant digits (at most 9) that read back as the same
///   32-bit value; NaN and the infinities are written as the strings "NaN", "Infinity", "-Infinity";
/// - a UTF-16 string is written as UTF-8; a surrogate pair becomes its 4-byte character, an unpaired
///   surrogate its \uXXXX escape, so nothing is lost and the output stays valid UTF-8;
/// - a byte string is written byte by byte as the characters U+0000 to U+00FF.
class JsonWriter {
  public:
    explicit JsonWriter(std::ostream& output) : output_(output) {}

    void beginObject(bool compact = false) { open('{', compact); }
    void endObject() { close('}'); }
    void beginArray(bool compact = false) { open('[', compact); }
    void endArray() { close(']'); }
    /// The member name of the next value (inside an object).
    void key(const std::string& name);
    void key(const std::u16string& name);

    void value(float number);
    void value(bool flag);
    void value(std::int64_t number);
    void value(std::uint32_t number) { value(static_cast<std::int64_t>(number)); }
    void value(std::int32_t number) { value(static_cast<std::int64_t>(number)); }
    void value(const std::u16string& text);
    void bytesValue(const std::string& bytes);

    /// Ends the document with a newline.
    void finish() { output_ << '\n'; }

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

    std::ostream& output_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace vrktool

#endif  // VRKTOOL_JSONWRITER_H
