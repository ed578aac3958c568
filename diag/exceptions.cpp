/*
 * Builds the texts of the library's exceptions and turns any std::exception into a short report
 * message. Exception adds the location through withLocation, while Abort and UserAbort frame their
 * message and go through the RawText constructor, so they never get a location. describeException
 * tests standard types in a fixed order and otherwise falls back to what() read as UTF-8.
 */
#include "diag/exceptions.h"

#include <new>
#include <stdexcept>
#include <typeinfo>

namespace orvo {

namespace {
std::string withLocation(const std::string& message, const char* file, unsigned line)
{
    // For example, ("x", "a.cpp", 12) gives "x file: a.cpp line: 12", and (message, null, 0) gives
    // the message unchanged.
    std::string text = message;
    if (file)
        text += std::string(" file: ") + file;
    if (line != 0)
        text += " line: " + std::to_string(line);
    return text;
}
}  // namespace

Exception::Exception(const std::string& message, const char* file, unsigned line)
    : text_(withLocation(message, file, line))
{
}

// For example, Abort("disk") stores exactly "ABORT(disk)".
Abort::Abort(const std::string& message) : Exception(RawText{}, "ABORT(" + message + ")") {}

UserAbort::UserAbort(const std::string& message) : Exception(RawText{}, "USER ABORT(" + message + ")") {}

QString describeException(const std::exception& e)
{
    // First match wins; the order matters where types derive from each other.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Bad allocation: Out of memory?");
    // std::bad_array_new_length derives from std::bad_alloc, so the test above already reports it
    // as a bad allocation.
    if (dynamic_cast<const std::bad_cast*>(&e))
        return QStringLiteral("Bad casting");
    if (dynamic_cast<const std::bad_exception*>(&e))
        return QStringLiteral("Bad exception");
    if (dynamic_cast<const std::bad_typeid*>(&e))
        return QStringLiteral("Bad type id");
    if (dynamic_cast<const std::domain_error*>(&e))
        return QStringLiteral("Domain error");
    if (dynamic_cast<const std::invalid_argument*>(&e))
        return QStringLiteral("Invalid argument");
    if (dynamic_cast<const std::length_error*>(&e))
        return QStringLiteral("Length error");
    if (dynamic_cast<const std::out_of_range*>(&e))
        return QStringLiteral("Out of range error");
    if (dynamic_cast<const std::range_error*>(&e))
        return QStringLiteral("Range error");
    if (dynamic_cast<const std::overflow_error*>(&e))
        return QStringLiteral("Overflow error");
    if (dynamic_cast<const std::underflow_error*>(&e))
        return QStringLiteral("Underflow error");
    // The library's own exceptions reach this line, so an Abort is reported by its full
    // "ABORT(...)" text.
    return QString::fromUtf8(e.what());
}

}  // namespace orvo
