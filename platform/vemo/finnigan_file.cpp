/*
 * Opens the raw file once, records its size by seeking to the end, and then serves reads at any
 * offset from that one stream. Each read checks its range with holds before seeking. Every failure
 * goes through fail, which prefixes the path and, once setVersion has been called, the format
 * version.
 */
#include "platform/vemo/finnigan_file.h"

#include "platform/vemo/finnigan_error.h"

#include <cerrno>
#include <cstring>

namespace vemo {

FinniganFile::FinniganFile(const std::string& path) : path_(path)
{
    stream_.open(path, std::ios::binary);
    if (!stream_)
        throw FinniganError("cannot open Thermo raw file '" + path + "': " + std::strerror(errno));
    stream_.seekg(0, std::ios::end);
    const std::streamoff end = stream_.tellg();
    if (end < 0)
        throw FinniganError("cannot read Thermo raw file '" + path + "': its size cannot be determined");
    size_ = static_cast<uint64_t>(end);
}

void FinniganFile::read(uint64_t offset, uint64_t count, std::vector<uint8_t>& bytes, const std::string& what)
{
    if (!holds(offset, count))
        fail("the file is truncated or damaged: " + what + " (" + std::to_string(count) + " bytes at offset " +
             std::to_string(offset) + ") lies beyond its end (" + std::to_string(size_) + " bytes)");
    bytes.resize(count);
    // Clears the flags left by the constructor's seek to the end or by an earlier failed read;
    // otherwise the seek and read below would do nothing.
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    // A failed read can set the stream's failure flags or return fewer bytes than asked; either is
    // reported.
    if (!stream_ || static_cast<uint64_t>(stream_.gcount()) != count)
        fail("cannot read " + what + " (" + std::to_string(count) + " bytes at offset " + std::to_string(offset) + ")");
}

void FinniganFile::fail(const std::string& problem) const
{
    std::string where = "Thermo raw file '" + path_ + "'";
    if (version_ != 0)
        where += " (format version " + std::to_string(version_) + ")";
    throw FinniganError(where + ": " + problem);
}

}  // namespace vemo
