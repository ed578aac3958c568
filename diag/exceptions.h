// The reading library's exception family and the rule that turns any exception into one message.
#pragma once

#include <QString>
#include <exception>
#include <string>

namespace orvo {

class Exception : public std::exception {
public:
    // The stored text is `message`, then " file: " + file when file is given, then " line: " + line
    // when line is not 0.
    explicit Exception(const std::string& message, const char* file = nullptr, unsigned line = 0);
    const char* what() const noexcept override { return text_.c_str(); }

protected:
    struct RawText {};
    Exception(RawText, std::string text) : text_(std::move(text)) {}

private:
    std::string text_;
};

// The reader cannot go on: "ABORT(" + message + ")".
class Abort : public Exception {
public:
    explicit Abort(const std::string& message);
};

// The operation was aborted on request: "USER ABORT(" + message + ")".
class UserAbort : public Exception {
public:
    explicit UserAbort(const std::string& message = std::string());
};

// The message that reports `e` at the run control.
QString describeException(const std::exception& e);

}  // namespace orvo
