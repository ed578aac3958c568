// Writes the peaks of one frame as a block of analysis.tdf_bin, TimsCompressionType 2: a little-endian
// u32 block length (header included), a u32 scan count, then one zstd frame of N = S + 2P words stored
// as four byte planes (low bytes of all words first). Word 0 is S, words 1 … S−1 twice the peak counts
// of scans 0 … S−2, then per peak the TOF delta (index + 1 for a scan's first peak, the step from the
// previous index after that) and the intensity.
#pragma once

#include <cstdint>
#include <vector>

namespace tdfgen {

// The peaks of one frame, scan after scan: peakCounts has one entry per scan; tofIndices and
// intensities hold the peaks of scan 0, then scan 1, … (TOF indices ascending within a scan).
struct FramePeaks {
    std::vector<uint32_t> peakCounts;
    std::vector<uint32_t> tofIndices;
    std::vector<uint32_t> intensities;
    uint32_t lastScan = 0;  // the scan addPeak added to last

    uint32_t scanCount() const { return static_cast<uint32_t>(peakCounts.size()); }
    uint64_t peakCount() const { return tofIndices.size(); }
    // Starts an empty frame of `scans` scans; then add peaks scan by scan with addPeak.
    void reset(uint32_t scans);
    void addPeak(uint32_t scan, uint32_t tofIndex, uint32_t intensity);
};

// Throws std::invalid_argument when the sizes disagree, a scan's indices descend, or a scan count is 0.
// `compressionLevel` is zstd's (1 is fast, 19 small).
std::vector<uint8_t> encodeFrameBlock(const FramePeaks& peaks, int compressionLevel = 1);

}  // namespace tdfgen
