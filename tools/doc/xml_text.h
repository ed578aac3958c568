// XML attribute and element text, escaped and appended to a caller's buffer.
#pragma once

#include <string>
#include <string_view>

namespace doctool {

void appendEscaped(std::string& out, std::string_view text);

}  // namespace doctool
