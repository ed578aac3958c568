// A Thermo raw file opened for reading: its size, bounded reads and the error texts that name it.
// Every read is checked against the file size first, so a damaged or truncated file ends in a
// FinniganError instead of a read past its end.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vemo {

class FinniganFile {
public:
    // Throws FinniganError naming the file when it cannot be opened.
    explicit FinniganFile(const std::string& path);

    const std::string& path() const { return path_; }
    uint64_t size() const { return size_; }

    // Set once the file header is read, so later errors name the format version.
    void setVersion(uint32_t version) { version_ = version; }

    // Whether `count` bytes at `offset` lie inside the file.
    bool holds(uint64_t offset, uint64_t count) const { return offset <= size_ && size_ - offset >= count; }

    // Reads `count` bytes at `offset` into `bytes` (resized). `what` names the structure for the error
    // thrown when the bytes lie beyond the end of the file.
    void read(uint64_t offset, uint64_t count, std::vector<uint8_t>& bytes, const std::string& what);

    // Throws FinniganError: "Thermo raw file '<path>' (format version <n>): <problem>".
    [[noreturn]] void fail(const std::string& problem) const;

private:
    std::string path_;
    std::ifstream stream_;
    uint64_t size_ = 0;
    uint32_t version_ = 0;
};

}  // namespace vemo
