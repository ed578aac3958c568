// Errors of the spectrum model.
#pragma once

#include <exception>
#include <string>

namespace nolda {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Every failure of the model: the text is "ABORT(" + message + ")".
class Abort : public Exception {
public:
    explicit Abort(const std::string& message) : Exception("ABORT(" + message + ")") {}
};

}  // namespace nolda
