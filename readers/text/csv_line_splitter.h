// Splits one line of a CSV spectra file into fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

// Fields are separated by commas; a double quote opens a quoted stretch in which commas belong to
// the field, and inside it two double quotes stand for one. The quote characters themselves are not
// part of the field, and a character right after a closing quote (other than a comma or a second
// quote) is dropped. Fields are not trimmed. A line always gives at least one field.
//
// The field strings are reused from line to line, so splitting allocates only while lines grow.
class CsvLineSplitter {
public:
    // Splits `line`; the fields stay valid until the next call.
    void split(std::string_view line);

    std::size_t fieldCount() const { return count_; }
    const std::string& field(std::size_t index) const { return fields_[index]; }

private:
    // Starts a new, empty field and returns it.
    std::string& startField();

    std::vector<std::string> fields_;
    std::size_t count_ = 0;
};

}  // namespace orvo
