// Numbers appended to a caller's buffer in their shortest text that reads back to the same value
// (XML Schema spellings INF, -INF and NaN for the special values).
#pragma once

#include <cstdint>
#include <string>

namespace doctool {

void appendNumber(std::string& out, double value);
void appendNumber(std::string& out, int64_t value);
void appendNumber(std::string& out, uint64_t value);

}  // namespace doctool
