/*
 * Collects one frame's peaks in FramePeaks and encodes them as one compressed block. reset sizes
 * the per-scan counts, and addPeak appends peaks while refusing to go back to an earlier scan.
 * encodeFrameBlock checks again that the counts and sizes agree, lays the words out into four byte
 * planes through put, and compresses them into a buffer with 8 bytes reserved at the front. It
 * fills that header last, once the compressed length is known.
 */
#include "tools/tdf_generator/frame_encoder.h"

#include <zstd.h>

#include <limits>
#include <stdexcept>
#include <string>

namespace tdfgen {

void FramePeaks::reset(uint32_t scans)
{
    peakCounts.assign(scans, 0);
    // Resetting lastScan lets the new frame start again at scan 0.
    lastScan = 0;
    tofIndices.clear();
    intensities.clear();
}

void FramePeaks::addPeak(uint32_t scan, uint32_t tofIndex, uint32_t intensity)
{
    // Peaks arrive scan after scan, so a scan before the last one used is closed.
    if (scan >= peakCounts.size())
        throw std::invalid_argument("peak for scan " + std::to_string(scan) + " of a frame with " +
                                    std::to_string(peakCounts.size()) + " scans");
    // An equal scan is allowed so that one scan can hold several peaks. TOF order is not checked
    // here; encodeFrameBlock checks it.
    if (scan < lastScan)
        throw std::invalid_argument("peaks must be added scan after scan (scan " + std::to_string(scan) +
                                    " after scan " + std::to_string(lastScan) + ")");
    lastScan = scan;
    ++peakCounts[scan];
    tofIndices.push_back(tofIndex);
    intensities.push_back(intensity);
}

std::vector<uint8_t> encodeFrameBlock(const FramePeaks& peaks, int compressionLevel)
{
    const uint64_t scans = peaks.peakCounts.size();
    const uint64_t count = peaks.tofIndices.size();
    if (scans == 0)
        throw std::invalid_argument("a frame block needs at least one scan");
    if (peaks.intensities.size() != count)
        throw std::invalid_argument("frame has " + std::to_string(count) + " TOF indices but " +
                                    std::to_string(peaks.intensities.size()) + " intensities");
    uint64_t counted = 0;
    for (uint32_t c : peaks.peakCounts)
        counted += c;
    if (counted != count)
        throw std::invalid_argument("the scans' peak counts add up to " + std::to_string(counted) + ", not " +
                                    std::to_string(count));
    // For example, 3 scans and 5 peaks give 13 words, or 52 bytes of planes. The limit keeps 4 ×
    // words within 32 bits.
    const uint64_t words = scans + 2 * count;
    if (words > std::numeric_limits<uint32_t>::max() / 4)
        throw std::invalid_argument("frame too large for one block");

    std::vector<uint8_t> planes(4 * words);
    // Byte k of word i goes to planes[k × words + i], so 0x01020304 puts 0x04 at planes[i] and
    // 0x03 at planes[words + i].
    auto put = [&](uint64_t i, uint32_t value) {
        planes[i] = uint8_t(value);
        planes[words + i] = uint8_t(value >> 8);
        planes[2 * words + i] = uint8_t(value >> 16);
        planes[3 * words + i] = uint8_t(value >> 24);
    };
    put(0, static_cast<uint32_t>(scans));
    // Only the first S − 1 counts are stored, and the last scan's count is not written. For counts
    // {2, 0, 3}, words 1 and 2 are 4 and 0.
    for (uint64_t scan = 0; scan + 1 < scans; ++scan) {
        // This keeps the doubled count within 32 bits.
        if (peaks.peakCounts[scan] > std::numeric_limits<uint32_t>::max() / 2)
            throw std::invalid_argument("scan " + std::to_string(scan) + " has too many peaks");
        put(scan + 1, 2 * peaks.peakCounts[scan]);
    }
    uint64_t peak = 0;
    uint64_t word = scans;
    for (uint64_t scan = 0; scan < scans; ++scan) {
        // previous restarts at 0 for each scan, so the first delta is index + 1. Indices 10, 10,
        // 15 give deltas 11, 0, 5, and equal indices are allowed.
        uint64_t previous = 0;  // the running sum: index + 1
        for (uint32_t k = 0; k < peaks.peakCounts[scan]; ++k, ++peak, word += 2) {
            const uint64_t sum = uint64_t(peaks.tofIndices[peak]) + 1;
            if (sum < previous)
                throw std::invalid_argument("TOF indices of scan " + std::to_string(scan) + " descend (" +
                                            std::to_string(previous - 1) + " then " + std::to_string(sum - 1) + ")");
            put(word, static_cast<uint32_t>(sum - previous));
            put(word + 1, peaks.intensities[peak]);
            previous = sum;
        }
    }

    // ZSTD_compressBound is the worst-case output size, so the output buffer is never too small;
    // the first 8 bytes are left for the header.
    std::vector<uint8_t> block(8 + ZSTD_compressBound(planes.size()));
    const std::size_t compressed =
        ZSTD_compress(block.data() + 8, block.size() - 8, planes.data(), planes.size(), compressionLevel);
    if (ZSTD_isError(compressed))
        throw std::runtime_error(std::string("zstd compression failed: ") + ZSTD_getErrorName(compressed));
    block.resize(8 + compressed);
    // The stored length includes the 8 header bytes.
    const uint32_t length = static_cast<uint32_t>(block.size());
    const uint32_t scanCount = static_cast<uint32_t>(scans);
    // The header bytes are written low byte first, so the block is little-endian on any host.
    for (int i = 0; i < 4; ++i) {
        block[i] = uint8_t(length >> (8 * i));
        block[4 + i] = uint8_t(scanCount >> (8 * i));
    }
    return block;
}

}  // namespace tdfgen
