// A failed MassLynxRaw call: the library's return code and its message for that code.
#pragma once

#include <exception>
#include <string>

namespace orvo {

class MassLynxRawException : public std::exception {
public:
    MassLynxRawException(int code, std::string message) : code_(code), message_(std::move(message)) {}

    // The library's message (empty when it gave none).
    const char* what() const noexcept override { return message_.c_str(); }
    int code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }

private:
    int code_;
    std::string message_;
};

}  // namespace orvo
