// What the Waters readers make of the points MassLynx hands out: the saturation flag, and the
// centroiding of profile data.
#pragma once

#include "processing/centroiding.h"

namespace orvo {

// The flag byte of a saturated point.
constexpr unsigned char kMassLynxSaturatedFlag = 2;

// The centroids of profile points, with the settings of every Waters reader: smoothed heights, bounds
// not interpolated, a level of 20 percent.
inline void centroidMassLynxProfile(const nolda::Spectrum& profile, nolda::Spectrum& centroids)
{
    centroid(profile, centroids, true, false, 20.0);
}

}  // namespace orvo
