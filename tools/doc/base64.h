// Base64 (RFC 4648, with padding), appended to a caller's buffer so that one buffer serves every
// spectrum of an export.
#pragma once

#include <cstddef>
#include <string>

namespace doctool {

void appendBase64(const unsigned char* data, size_t size, std::string& out);

}  // namespace doctool
