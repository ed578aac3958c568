#include "readers/text/text_line_reader.h"

#include <cstring>

namespace orvo {

namespace {
constexpr std::size_t kInitialBufferSize = 1 << 16;
}

TextLineReader::TextLineReader(const QString& path) : file_(path) {}

bool TextLineReader::open()
{
    // Binary mode: line ends are handled here, the same way on every platform.
    if (!file_.open(QIODevice::ReadOnly))
        return false;
    buffer_.resize(kInitialBufferSize);
    begin_ = end_ = 0;
    exhausted_ = false;
    return true;
}

bool TextLineReader::fill()
{
    if (exhausted_ || !file_.isOpen())
        return false;
    // Keep the unread bytes (a partial line) at the front, and make room for more.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size())
        buffer_.resize(buffer_.size() * 2);
    const qint64 got = file_.read(buffer_.data() + end_, static_cast<qint64>(buffer_.size() - end_));
    if (got <= 0) {
        exhausted_ = true;  // end of file or a read error: either way, no more lines
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

bool TextLineReader::next(std::string_view& line)
{
    std::size_t searched = begin_;
    for (;;) {
        const void* found = std::memchr(buffer_.data() + searched, '\n', end_ - searched);
        if (found) {
            const std::size_t newline = static_cast<const char*>(found) - buffer_.data();
            std::size_t length = newline - begin_;
            if (length > 0 && buffer_[newline - 1] == '\r')
                --length;
            line = std::string_view(buffer_.data() + begin_, length);
            begin_ = newline + 1;
            break;
        }
        const std::size_t searchedBytes = end_ - begin_;
        if (!fill()) {
            if (begin_ == end_)
                return false;
            // The last line has no newline.
            std::size_t length = end_ - begin_;
            if (buffer_[end_ - 1] == '\r')
                --length;
            line = std::string_view(buffer_.data() + begin_, length);
            begin_ = end_;
            break;
        }
        searched = begin_ + searchedBytes;  // fill() moved the unread bytes to the front
    }
    ++lineCount_;
    byteCount_ += static_cast<int64_t>(line.size()) + 1;
    return true;
}

}  // namespace orvo
