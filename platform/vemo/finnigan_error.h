// The one error of the Thermo raw-file decoder. Its text names the file, the format version when it is
// known, and what was not understood, so the access library can hand it to the reader unchanged.
#pragma once

#include <stdexcept>
#include <string>

namespace vemo {

class FinniganError : public std::runtime_error {
public:
    explicit FinniganError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vemo
