/*
 * Runs a three-state machine over the line's characters, adding each one to the current field and
 * opening a new field at every comma outside quotes. startField reuses the vector's strings, and
 * count_ marks how many of them belong to the current line, so strings past it still hold text
 * from earlier lines.
 */
#include "readers/text/csv_line_splitter.h"

namespace orvo {

namespace {
enum class QuoteState { Unquoted, Quoted, QuoteSeen };
}

std::string& CsvLineSplitter::startField()
{
    // A new string is added only when every existing one is already in use; clear keeps its
    // capacity.
    if (count_ == fields_.size())
        fields_.emplace_back();
    std::string& field = fields_[count_++];
    field.clear();
    return field;
}

void CsvLineSplitter::split(std::string_view line)
{
    count_ = 0;
    std::string* field = &startField();
    QuoteState state = QuoteState::Unquoted;
    for (const char c : line) {
        switch (state) {
            case QuoteState::Unquoted:
                if (c == '"')
                    state = QuoteState::Quoted;
                else if (c == ',')
                    field = &startField();
                else
                    field->push_back(c);
                break;
            case QuoteState::Quoted:
                if (c == '"')
                    state = QuoteState::QuoteSeen;
                else
                    field->push_back(c);
                break;
            case QuoteState::QuoteSeen:
                // A quote right after a quote is an escaped quote; a comma ends the field; anything
                // else ends the quoted stretch and is itself dropped.
                if (c == '"') {
                    field->push_back('"');
                    state = QuoteState::Quoted;
                } else {
                    // Example: a"b,c"d,e gives the fields ab,c and e, because the d right after
                    // the closing quote is dropped.
                    if (c == ',')
                        field = &startField();
                    state = QuoteState::Unquoted;
                }
                break;
        }
    }
}

}  // namespace orvo
