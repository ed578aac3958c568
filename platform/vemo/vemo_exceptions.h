// The failures of the Thermo access library. Every one derives from vemo::Exception, whose what() is the
// whole text; callers catch vemo::Exception and report that text.
#pragma once

#include <exception>
#include <string>

namespace vemo {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// The library cannot go on with the file: its content contradicts itself.
class Abort : public Exception {
public:
    using Exception::Exception;
};

// A call the interface cannot serve: out of order, or failed while reading.
class ThermoInterfaceException : public Exception {
public:
    using Exception::Exception;
};

// Failures of the library's MassLynx part; the Thermo interface never throws it.
class MassLynxInterfaceException : public Exception {
public:
    using Exception::Exception;
};

}  // namespace vemo
