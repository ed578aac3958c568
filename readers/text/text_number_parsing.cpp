/*
 * Parses text as a finite decimal number whatever the process locale. Blanks around it are trimmed
 * and a single leading plus is dropped, since from_chars refuses it; from_chars must then consume
 * all the rest. The double and float versions share one template.
 */
#include "readers/text/text_number_parsing.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace orvo::textinput {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

template <typename T>
bool parseNumber(std::string_view text, T& value)
{
    text = trimmed(text);
    // from_chars takes a leading minus but not a plus.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    // A text of blanks only is refused here; a lone "+" or "+-5" keeps its plus and is refused by
    // from_chars.
    if (text.empty())
        return false;
    T parsed{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed, std::chars_format::general);
    // The ptr check refuses trailing characters such as "1.5x". The isfinite check refuses "inf"
    // and "nan", which from_chars accepts in general format.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

}  // namespace

bool parseDouble(std::string_view text, double& value)
{
    return parseNumber(text, value);
}

bool parseFloat(std::string_view text, float& value)
{
    return parseNumber(text, value);
}

}  // namespace orvo::textinput
