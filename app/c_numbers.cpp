#include "app/c_numbers.h"

#include <charconv>
#include <cstdlib>
#include <limits>

namespace {

const char* skipBlanks(const char* p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    return p;
}

// For a number out of the double range: true when it is too close to 0 rather than too large
// (a negative exponent, or no digit other than 0 before the decimal point).
bool tooSmall(const char* begin, const char* end)
{
    for (const char* p = begin; p != end; ++p)
        if (*p == 'e' || *p == 'E')
            return p + 1 != end && p[1] == '-';
    for (const char* p = begin; p != end && *p != '.'; ++p)
        if (*p != '0')
            return false;
    return true;
}

}  // namespace

double leadingDouble(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const char* begin = skipBlanks(bytes.constData());
    const char* end = bytes.constData() + bytes.size();
    // from_chars takes no '+' sign; a sign followed by another sign is no number.
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-'))
            return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::general);
    if (result.ec == std::errc::invalid_argument)
        return 0.0;
    if (result.ec == std::errc::result_out_of_range)
        value = tooSmall(begin, result.ptr) ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -value : value;
}

int32_t leadingInt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    const long long value = std::strtoll(bytes.constData(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
