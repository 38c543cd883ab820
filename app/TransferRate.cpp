/*
 * Turns the text of a rate option into whole bytes per second in one pass from left to right:
 * outer blanks, digits, fraction, one unit letter. Refusals are worded by one shared helper, which
 * quotes at most 40 characters of the value.
 */
#include "app/TransferRate.h"

#include <cctype>
#include <cmath>

namespace vantorel {
namespace {

Status problem(const std::string& value, const std::string& why) {
    return Status::failure(
        Status::SettingInvalid,
        "the value of -limit-rate (" + value.substr(0, 40) + ") " + why +
            "; give bytes per second, with K, M or G for KiB, MiB or GiB (2M, 500K, 1.5M)");
}

}  // namespace

Result<std::uint64_t> readTransferRate(const std::string& value) {
    std::size_t begin = 0;
    std::size_t end = value.size();
    while (begin < end && value[begin] == ' ') ++begin;
    while (end > begin && value[end - 1] == ' ') --end;
    // Blank text gives 0, no limit; a written 0 is refused further down, so a result of 0 has just
    // this meaning.
    if (begin == end) return std::uint64_t(0);
    const std::string text = value.substr(begin, end - begin);
    std::size_t position = 0;
    double number = 0;
    // Set by a digit on either side of the point, so ".5K" and "5." pass while "." and "-5" don't.
    bool digits = false;
    while (position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]))) {
        number = number * 10 + (text[position++] - '0');
        digits = true;
    }
    if (position < text.size() && text[position] == '.') {
        double scale = 0.1;
        for (++position; position < text.size() && std::isdigit(static_cast<unsigned char>(text[position]));
             ++position, scale /= 10) {
            number += (text[position] - '0') * scale;
            digits = true;
        }
    }
    if (!digits) return problem(value, "is not a number");
    double unit = 1;
    if (position < text.size()) {
        switch (std::toupper(static_cast<unsigned char>(text[position]))) {
            case 'K':
                unit = 1024.0;
                break;
            case 'M':
                unit = 1024.0 * 1024;
                break;
            case 'G':
                unit = 1024.0 * 1024 * 1024;
                break;
            default:
                return problem(value, "has a unit other than K, M or G");
        }
        ++position;
    }
    if (position != text.size()) return problem(value, "has more after its number and unit");
    // Rounded down before the range checks: 1.5M gives 1572864, but 0.5 becomes 0 and is refused.
    const double bytes = std::floor(number * unit);
    if (bytes < 1) return problem(value, "is not a rate above 0");
    // This also catches digit strings long enough to make the double infinite, which keeps the
    // cast below in range.
    if (bytes > 1024.0 * 1024 * 1024 * 1024) return problem(value, "is above 1024G");
    return static_cast<std::uint64_t>(bytes);
}

}  // namespace vantorel
