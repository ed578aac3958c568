// Centroiding of profile spectra: one point per peak, and the search for the point nearest an m/z.
#pragma once

#include "model/spectrum.h"
#include "model/spectrum_map.h"

namespace orvo {

// Replaces `output` by the centroids of the profile spectrum `input` (ascending m/z).
//
// Gaps wider than the local point spacing are filled with zero points, points at the spectrum's
// minimum level become 0, and a Gaussian-smoothed copy of the signal decides how far each peak
// extends. Peaks are taken from the most intense point down; each gives one output point at its
// centroid m/z (see peakCentroid) with the largest smoothed signal of the peak (`smoothedHeight`) or
// the largest raw one, flagged saturated when a point that took part in the centroid was.
//
// An input not sorted by m/z is reported (level 5) and gives an empty output. Equal m/z values are
// accepted.
void centroid(const nolda::Spectrum& input, nolda::SpectrumMap& output, bool smoothedHeight, bool interpolatedBounds,
              double levelPercent);
// The same centroids written as the points of `output`: readers that centroid many spectra save the
// map's allocation per centroid.
void centroid(const nolda::Spectrum& input, nolda::Spectrum& output, bool smoothedHeight, bool interpolatedBounds,
              double levelPercent);

// The m/z of the point nearest `targetMz` among the points strictly closer than `tolerance`; the first
// such point wins a tie; 0 when there is none.
double nearestMz(double targetMz, const nolda::Spectrum& spectrum, double tolerance);

}  // namespace orvo
