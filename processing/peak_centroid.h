// The m/z of one peak, computed from its profile points (baseline 0).
#pragma once

#include "model/spectrum_point.h"

#include <cstddef>

namespace orvo {

struct PeakCentroidResult {
    double mz = 0.0;         // 0: no centroid could be computed
    bool saturated = false;  // some point that took part in the centroid was saturated
};

// `points` are the peak's points in ascending m/z order, `count` of them (at least one). The apex is
// the first point of the largest signal and the level is apex signal × levelPercent / 100.
//
// Without interpolated bounds the result is the signal-weighted mean of the apex and the pairs of
// points at equal distance on both sides, taken outwards while both stay above the level, within the
// peak and within half of its points.
//
// With interpolated bounds the result is the centroid of the area under the profile between the two
// places where it crosses the level (negative signals count as 0); 0 when either crossing is missing.
PeakCentroidResult peakCentroid(const nolda::SpectrumPoint* points, std::size_t count, bool interpolatedBounds,
                                double levelPercent);

}  // namespace orvo
