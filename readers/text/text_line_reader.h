// Line-by-line reading of the text exports (CSV spectra, Xcalibur text) through one reused buffer.
#pragma once

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvo {

// Hands out the lines of a file one at a time, each without its newline and without a carriage
// return at its end, so a file written on Windows reads like one written here. A last line
// without a newline is still a line. Reading stops at the end of the file or at a read error.
//
// Lines are views into the reader's buffer: a line stays valid only until the next call of next().
// Nothing is allocated per line; the buffer grows only for a line longer than any before it.
class TextLineReader {
public:
    explicit TextLineReader(const QString& path);
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;

    // False when the file cannot be opened for reading.
    bool open();
    // The next line, or false when there is none.
    bool next(std::string_view& line);

    // Lines handed out so far, and their lengths plus one per line (the length of each line as
    // handed out, i.e. without its line end).
    uint64_t lineCount() const { return lineCount_; }
    int64_t byteCount() const { return byteCount_; }

private:
    // Reads more of the file behind the unread bytes; false when nothing more came.
    bool fill();

    QFile file_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;  // first unread byte
    std::size_t end_ = 0;    // one past the last byte read from the file
    bool exhausted_ = false;
    uint64_t lineCount_ = 0;
    int64_t byteCount_ = 0;
};

}  // namespace orvo
