// Errors of the timsdata frame access: the library's own error text, or one of the frame-image checks
// ("Data array too small.", "Scan number out of range.", ...). The converter reports their text.
#pragma once

#include <stdexcept>
#include <string>

namespace orvo {

class TimsDataError : public std::runtime_error {
public:
    explicit TimsDataError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace orvo
