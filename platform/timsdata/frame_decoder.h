// Turns one frame's compressed block (TimsCompressionType 2) into its peaks.
//
// The block decompresses (zstd) to N = S + 2P little-endian 32-bit words stored as four byte planes:
// word[i] = b[i] | b[N+i] << 8 | b[2N+i] << 16 | b[3N+i] << 24. word[0] is S; word[1 … S−1] hold twice
// the peak counts of scans 0 … S−2 (the last scan has the remaining peaks); from word[S] on come the
// pairs (TOF delta, intensity), scan after scan. Within a scan the deltas add up from 0 and the TOF
// index is that running sum − 1.
#pragma once

#include "platform/timsdata/tdf_metadata.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ZSTD_DCtx_s;

namespace timsdata {

// The peaks of one frame, scan after scan.
struct DecodedFrame {
    int64_t frameId = 0;
    std::vector<uint32_t> peakCounts;  // one per scan
    std::vector<uint64_t> scanStarts;  // index of each scan's first peak; one more entry than scans
    std::vector<uint32_t> tofIndices;
    std::vector<uint32_t> intensities;

    uint32_t scanCount() const { return static_cast<uint32_t>(peakCounts.size()); }
    // A frame of `scanCount` scans without peaks.
    void setEmpty(int64_t id, uint32_t scanCount);
};

class FrameDecoder {
public:
    // The largest frame image decoded (NumScans + 2·NumPeaks words of 4 bytes); real frames take a few MiB.
    static constexpr uint64_t kMaximumImageBytes = uint64_t(256) << 20;

    FrameDecoder();
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // Decodes `payload` of `frame` (whose NumScans and NumPeaks size the result) into `out`. Throws
    // TdfError naming `file`, the frame and what is wrong when the data is corrupt or does not match
    // the Frames table.
    void decode(const uint8_t* payload, std::size_t size, const FrameRecord& frame, const std::string& file,
                DecodedFrame& out);

private:
    std::unique_ptr<ZSTD_DCtx_s, std::size_t (*)(ZSTD_DCtx_s*)> context_;
    std::vector<uint8_t> bytes_;
};

}  // namespace timsdata
