// Numbers in the text exports: plain decimal notation, read the same whatever the process locale.
#pragma once

#include <string_view>

namespace orvo::textinput {

// Parses the whole of `text` as a finite number: optional sign, digits with an optional '.', an
// optional exponent; blanks (spaces, tabs) around it are allowed. Anything else - an empty text,
// trailing characters, "nan", "inf", hexadecimal, a value out of the type's range - gives false and
// leaves `value` alone. Non-finite values are refused because they cannot be ordered as m/z keys
// and would poison every sum over a spectrum.
bool parseDouble(std::string_view text, double& value);
bool parseFloat(std::string_view text, float& value);

}  // namespace orvo::textinput
