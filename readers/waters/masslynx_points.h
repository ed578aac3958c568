// What the Waters readers make of the points MassLynx hands out: the saturation flag, and the
// centroiding of profile data.
#pragma once

#include "model/spectrum.h"
#include "processing/centroiding.h"

#include <algorithm>

namespace orvo {

// The flag byte of a saturated point.
constexpr unsigned char kMassLynxSaturatedFlag = 2;

// Puts points in ascending m/z, which centroiding needs. The library hands them out in that order; any
// other order is put right here, stably, so that points of one m/z keep the order they were read in.
inline void orderByMz(nolda::Spectrum::Points& points)
{
    const auto byMz = [](const nolda::SpectrumPoint& a, const nolda::SpectrumPoint& b) { return a.mz < b.mz; };
    if (!std::is_sorted(points.begin(), points.end(), byMz))
        std::stable_sort(points.begin(), points.end(), byMz);
}

// The centroids of profile points, with the settings of every Waters reader: smoothed heights, bounds
// not interpolated, a level of 20 percent.
inline void centroidMassLynxProfile(const nolda::Spectrum& profile, nolda::Spectrum& centroids)
{
    centroid(profile, centroids, true, false, 20.0);
}

}  // namespace orvo
