// A small JSON writer: members stay in the order they are written and numbers keep every digit
// (shortest text that reads back to the same double), which scripts comparing values rely on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace doctool {

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    // The name of the next member of the open object.
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(double number);
    JsonWriter& value(int64_t number);
    JsonWriter& null();

    // The text written, ending with a newline.
    std::string text() const { return text_ + "\n"; }

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    std::string text_;
    std::vector<bool> hasMembers_;  // per open object or array
    bool afterKey_ = false;
};

}  // namespace doctool
