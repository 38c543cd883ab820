#ifndef VANTOREL_TOOLS_SIMULATOR_WIREFORM_H
#define VANTOREL_TOOLS_SIMULATOR_WIREFORM_H

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kestrova_sim {

/// A request that differs from the described wire form; answered with 400 and the reason.
class WireFormError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Raised when the scenario asks to reset the connection in the middle of an upload.
class ConnectionResetRequested : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Throws WireFormError(reason) unless condition holds.
void require(bool condition, const std::string& reason);

/// Byte-wise percent-encoding: ASCII letters, digits and "-_.~" stay, every other byte
/// becomes "%" and two upper-case hex digits.
std::string percentEncode(const std::string& bytes);

/// Decodes percent-escapes; throws WireFormError for a malformed escape.
std::string percentDecode(const std::string& text);

/// True when text is exactly percentEncode(percentDecode(text)).
bool isCanonicalPercentEncoding(const std::string& text);

/// Splits "a=1&b=2" into its raw (still encoded) name/value pairs, in order.
std::vector<std::pair<std::string, std::string>> splitQuery(const std::string& query);

/// True when the JSON text has no white space outside its strings.
bool isCompactJson(const std::string& text);

/// Lower-case hex SHA-256 of the bytes.
std::string sha256Hex(const std::string& bytes);

/// Decimal digits only, no sign, no leading zero (except "0" itself).
bool isPlainDecimal(const std::string& text);

std::string toLower(std::string text);

}  // namespace kestrova_sim

#endif  // VANTOREL_TOOLS_SIMULATOR_WIREFORM_H
