/*
 * Appends numbers with std::to_chars, whose form without a precision is the shortest that reads
 * back to the same value; doubles check NaN and infinities first.
 */
#include "tools/doc/number_text.h"

#include <charconv>
#include <cmath>

namespace doctool {

void appendNumber(std::string& out, double value)
{
    // XML Schema doubles spell the special values INF, -INF and NaN.
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "INF" : "-INF";
        return;
    }
    // 32 characters hold any shortest double, such as -1.7976931348623157e+308 at 24 characters.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendNumber(std::string& out, int64_t value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

void appendNumber(std::string& out, uint64_t value)
{
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    out.append(text, result.ptr);
}

}  // namespace doctool
