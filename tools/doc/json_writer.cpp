/*
 * Builds pretty-printed JSON text in one string. hasMembers_ holds one flag per open object or
 * array, telling whether that level already has a member. beforeValue reads that flag to write the
 * separating comma, a newline and indentation of two spaces per level. open and close push and pop
 * the flag. key writes the member name as an escaped string and sets afterKey_, so the value that
 * follows stays on the same line after ": ". Callers must pair each begin with its end and follow
 * each key with exactly one value or container.
 */
#include "tools/doc/json_writer.h"

#include "tools/doc/number_text.h"

#include <cmath>
#include <cstdio>

namespace doctool {

void JsonWriter::beforeValue()
{
    // A value after a key goes right after ": ", with no comma or line break.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A top-level value has no enclosing level, so it gets no separator.
    if (hasMembers_.empty())
        return;
    // Every member after the first of its level gets a comma after the previous one.
    if (hasMembers_.back())
        text_ += ',';
    hasMembers_.back() = true;
    text_ += '\n';
    // Depth is the number of open levels. Inside an object within an array it is 2, so the
    // indentation is 4 spaces.
    text_.append(2 * hasMembers_.size(), ' ');
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    text_ += bracket;
    // Pushed after beforeValue, so the bracket itself counts as a member of the enclosing level.
    hasMembers_.push_back(false);
}

void JsonWriter::close(char bracket)
{
    const bool hadMembers = hasMembers_.back();
    hasMembers_.pop_back();
    // An empty container closes on the same line as "{}" or "[]". A non-empty one puts its bracket
    // on a new line, indented to the parent's depth.
    if (hadMembers) {
        text_ += '\n';
        text_.append(2 * hasMembers_.size(), ' ');
    }
    text_ += bracket;
}

JsonWriter& JsonWriter::beginObject()
{
    open('{');
    return *this;
}
JsonWriter& JsonWriter::endObject()
{
    close('}');
    return *this;
}
JsonWriter& JsonWriter::beginArray()
{
    open('[');
    return *this;
}
JsonWriter& JsonWriter::endArray()
{
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    // Going through value gives the name the same escaping, comma and indentation as a member.
    // afterKey_ is set only afterwards, so the name itself still gets its separator.
    value(name);
    text_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text)
{
    beforeValue();
    text_ += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') {
            text_ += '\\';
            text_ += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
            text_ += escaped;
        } else {
            text_ += c;
        }
    }
    text_ += '"';
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    // JSON has no infinities or NaN.
    if (!std::isfinite(number))
        return null();
    beforeValue();
    appendNumber(text_, number);
    return *this;
}

JsonWriter& JsonWriter::value(int64_t number)
{
    beforeValue();
    appendNumber(text_, number);
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    text_ += "null";
    return *this;
}

}  // namespace doctool
