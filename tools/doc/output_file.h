// An output file that appears only complete: it is written aside (a hidden temporary file in the
// same folder) and renamed over the target at the end, so an interrupted or failed export leaves
// whatever file had the name before. It counts the bytes written and keeps a running SHA-1 of them,
// which indexed mzML needs for its offsets and checksum.
#pragma once

#include <QCryptographicHash>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace doctool {

class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    // Removes the temporary file unless commit() succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(std::string_view text);
    uint64_t offset() const { return written_ + buffer_.size(); }
    // Hex SHA-1 of every byte written so far.
    std::string sha1Hex();
    // Flushes, closes and renames the file onto its target.
    void commit();

private:
    void flush();
    [[noreturn]] void fail(const std::string& what) const;

    std::string path_;
    std::string temporaryPath_;
    std::FILE* file_ = nullptr;
    std::string buffer_;
    uint64_t written_ = 0;
    QCryptographicHash sha1_{QCryptographicHash::Sha1};
    bool committed_ = false;
};

}  // namespace doctool
