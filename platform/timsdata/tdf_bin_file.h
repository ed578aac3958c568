// analysis.tdf_bin: the frames' compressed blocks, each at the byte offset the Frames table gives
// (TimsId). A block is a little-endian u32 length (including the 8-byte header), a u32 scan count and
// length − 8 bytes of compressed data.
#pragma once

#include "platform/timsdata/tdf_metadata.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace timsdata {

class TdfBinFile {
public:
    // Throws TdfError naming the file when it cannot be opened.
    explicit TdfBinFile(const std::string& path);

    const std::string& path() const { return path_; }
    uint64_t size() const { return size_; }

    // The compressed data of `frame`'s block, after checking that the block lies inside the file and
    // that its scan count is the frame's. Valid until the next call. Throws TdfError naming the file,
    // the frame and the bad value.
    const std::vector<uint8_t>& readPayload(const FrameRecord& frame);

private:
    void readAt(uint64_t offset, uint8_t* target, uint64_t count, const FrameRecord& frame);

    std::string path_;
    std::ifstream file_;
    uint64_t size_ = 0;
    std::vector<uint8_t> payload_;
};

}  // namespace timsdata
