/*
 * Reads one frame's compressed block out of analysis.tdf_bin. The constructor opens the file and
 * records its size once. readPayload then checks the 8-byte block header at the frame's TimsId
 * offset against that size and against the Frames row, and only then copies the data behind the
 * header. Every read goes through readAt, which seeks afresh each time, so calls need no
 * particular order. Each readPayload overwrites the buffer that the previous call returned.
 */
#include "platform/timsdata/tdf_bin_file.h"

#include "platform/timsdata/tdf_error.h"

#include <cerrno>
#include <cstring>

namespace timsdata {

namespace {

// The length word plus the scan-count word, 4 bytes each; the stored block length counts these 8
// bytes too.
constexpr uint64_t blockHeaderSize = 8;

uint32_t littleEndianU32(const uint8_t* bytes)
{
    // Byte 0 is the least significant whatever the host byte order: bytes 01 00 00 00 give 1, and
    // 00 01 00 00 give 256.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

}  // namespace

TdfBinFile::TdfBinFile(const std::string& path) : path_(path)
{
    file_.open(path, std::ios::binary);
    if (!file_)
        throw TdfError("cannot open '" + path + "': " + std::strerror(errno));
    // The size is taken once by seeking to the end; readPayload checks every block against it
    // rather than trusting the offsets in the metadata.
    file_.seekg(0, std::ios::end);
    const std::streamoff end = file_.tellg();
    // tellg reports -1 when the position cannot be determined.
    if (end < 0)
        throw TdfError("cannot read '" + path + "': its size cannot be determined");
    size_ = static_cast<uint64_t>(end);
}

void TdfBinFile::readAt(uint64_t offset, uint8_t* target, uint64_t count, const FrameRecord& frame)
{
    // Clears the eof or fail state that an earlier short read leaves behind; without this the seek
    // and the read below would do nothing.
    file_.clear();
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(target), static_cast<std::streamsize>(count));
    // A short read counts as a failure even when the stream state is still good.
    if (!file_ || static_cast<uint64_t>(file_.gcount()) != count)
        throw TdfError("cannot read frame " + std::to_string(frame.id) + " from '" + path_ + "': " +
                       std::to_string(count) + " bytes at offset " + std::to_string(offset) + " are not readable");
}

const std::vector<uint8_t>& TdfBinFile::readPayload(const FrameRecord& frame)
{
    const std::string where = "frame " + std::to_string(frame.id) + " of '" + path_ + "'";
    if (frame.timsId < 0)
        throw TdfError(where + ": TimsId " + std::to_string(frame.timsId) + " is not a byte offset");
    const uint64_t offset = static_cast<uint64_t>(frame.timsId);
    // Checking offset ≤ size_ first means size_ - offset cannot wrap. For example, offset 96 in a
    // 100-byte file leaves 4 bytes, fewer than the 8 the header needs.
    if (offset > size_ || size_ - offset < blockHeaderSize)
        throw TdfError(where + " is truncated: its block header at offset " + std::to_string(offset) +
                       " lies beyond the end of the file (" + std::to_string(size_) + " bytes)");
    uint8_t header[blockHeaderSize];
    readAt(offset, header, blockHeaderSize, frame);
    const uint64_t length = littleEndianU32(header);
    const uint32_t scanCount = littleEndianU32(header + 4);
    // A length below 8 would make length - 8 wrap when the payload is sized below.
    if (length < blockHeaderSize)
        throw TdfError(where + " is corrupt: block length " + std::to_string(length) + " at offset " +
                       std::to_string(offset) + " is shorter than its own 8-byte header");
    // For example, offset 100 and length 50 in a 120-byte file leave 20 bytes, fewer than 50, so
    // the block is reported as truncated.
    if (size_ - offset < length)
        throw TdfError(where + " is truncated: its block of " + std::to_string(length) + " bytes at offset " +
                       std::to_string(offset) + " ends beyond the end of the file (" + std::to_string(size_) +
                       " bytes)");
    if (static_cast<int64_t>(scanCount) != frame.numScans)
        throw TdfError(where + " is corrupt: its block holds " + std::to_string(scanCount) +
                       " scans where the Frames table says " + std::to_string(frame.numScans));
    // The payload excludes the header, so a block of length 8 gives an empty payload.
    payload_.resize(length - blockHeaderSize);
    readAt(offset + blockHeaderSize, payload_.data(), payload_.size(), frame);
    return payload_;
}

}  // namespace timsdata
