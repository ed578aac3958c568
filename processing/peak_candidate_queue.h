// The points of a filled profile that may still become the apex of a peak, most intense first.
#pragma once

#include "model/spectrum_point.h"
#include "processing/falling_key_queue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {
namespace centroiding {

// Centroiding takes the most intense point that no earlier peak has claimed as the apex of the next
// peak, and each peak claims a contiguous range of points around its apex. Sorting every point by
// signal up front would cost more than all the rest of centroiding; this queue sorts only the local
// maxima. A point with a higher neighbour becomes an apex only if that neighbour was claimed while the
// point itself was not, i.e. when the point lies just outside a claimed range: such points join the
// queue when that range is claimed.
//
// The order is: highest signal first; among signals within 1e-10 of each other (a chain of such
// neighbours counts as one level) the later point first. Only points with a positive signal are
// candidates.
class PeakCandidateQueue {
public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Makes every point of `points` with a positive signal a candidate, none of them claimed.
    void reset(const std::vector<nolda::SpectrumPoint>& points);
    // The index of the most intense candidate not yet claimed, or kNone.
    std::size_t next();
    // Claims the points first … last (inclusive): they are candidates no more.
    void claim(std::size_t first, std::size_t last);

private:
    // Signals at or above this lie further than 1e-10 from every other float, so ordering them by
    // their exact value is ordering them by level.
    static constexpr float kGroupedBelow = 1.0f / 512.0f;

    // Point i (from -1 to the number of points) is entry i + 1 of levels_ and claimed_.
    uint32_t level(std::size_t i) const { return levels_[i + 1]; }
    bool isClaimed(std::size_t i) const { return claimed_[i + 1] != 0; }
    // The order of the points: a larger key comes first. Points that are no candidates (level 0) come
    // after all candidates.
    uint64_t key(std::size_t i) const { return static_cast<uint64_t>(level(i)) << 32 | static_cast<uint32_t>(i); }

    void groupTinySignals(const std::vector<nolda::SpectrumPoint>& points);
    bool isFreeMaximum(std::size_t i) const;
    void expose(std::size_t i);

    // Per point: 0 for no candidate, otherwise the bit pattern of its level. A point before the first
    // and one after the last, never free, spare the ends every test.
    std::vector<uint32_t> levels_;
    std::vector<char> claimed_;
    // Its first maximaLeft_ entries: the keys of the local maxima not yet taken, ascending.
    std::vector<uint64_t> maxima_;
    std::size_t maximaLeft_ = 0;
    // The keys of points exposed by claims: each lies below the apex whose range exposed it, and apexes
    // come in falling order.
    FallingKeyQueue exposed_;
    std::vector<uint64_t> scratch_;  // for sorting
};

}  // namespace centroiding
}  // namespace orvo
