/*
 * Writes a double as Python would by taking the shortest round-trip digits from std::to_chars,
 * splitting them into sign, digits and exponent, and placing the decimal point itself.
 */
#include "base/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace base {

QString float_repr(double value) {
    if (std::isnan(value)) return QStringLiteral("nan");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-inf") : QStringLiteral("inf");
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::atoi(text.c_str() + e + 1);
    // Taken from the text and not from a comparison with zero, so negative zero keeps its sign and
    // comes out as "-0.0".
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits += c;

    std::string out;
    if (exponent >= -4 && exponent < 16) {
        const int point = exponent + 1;  // digits before the decimal point
        if (point <= 0) {
            // 0.00012 has digits "12" and exponent -4, so point is -3 and three zeros go in
            // between.
            out = "0." + std::string(size_t(-point), '0') + digits;
        } else if (size_t(point) >= digits.size()) {
            // 1500 has digits "15" and point 4: two zeros fill up the integer part, then ".0"
            // marks it as a float.
            out = digits + std::string(size_t(point) - digits.size(), '0') + ".0";
        } else {
            out = digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
        }
    } else {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        // Python writes at least two exponent digits.
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    }
    return QString::fromLatin1((negative ? "-" : "") + out);
}

}  // namespace base
