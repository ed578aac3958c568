// The one error type of the timsTOF decoder. Its text names the file and the value that is wrong, so
// the C interface can hand it out unchanged as the last error.
#pragma once

#include <stdexcept>
#include <string>

namespace timsdata {

class TdfError : public std::runtime_error {
public:
    explicit TdfError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace timsdata
