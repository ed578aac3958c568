// Merges the peaks of the mobility scans that isolated one PASEF precursor into one MS/MS spectrum.
//
// Starting from the most intense peak left, every peak within the m/z tolerance of it is gathered,
// keeping at most one peak per scan (the one nearest the seed), and the kept peaks become one point:
// their summed intensity at their intensity-weighted mean m/z. Peaks of the window that were not kept
// seed or join later points, so two close peaks of one scan never merge with each other.
#pragma once

#include "readers/bruker/tdf_frame_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nolda {
class SpectrumMap;
}

namespace orvo {

class PasefPeakMerger {
public:
    static constexpr double kMzTolerance = 0.01;

    // Replaces the content of `output` with the merge of `pool` (peaks of any scans, in any order;
    // `pool` is sorted by m/z on return). Points of equal m/z keep the later one.
    void merge(std::vector<ScanPeak>& pool, nolda::SpectrumMap& output);

private:
    // Peaks still to merge, by position in the m/z-ordered pool.
    std::vector<bool> removed_;
    // Pool positions by intensity (descending), then scan and m/z (ascending).
    std::vector<std::size_t> byIntensity_;
    // The peak kept per scan for the current point: (scan, pool position).
    std::vector<std::pair<uint32_t, std::size_t>> kept_;
};

}  // namespace orvo
