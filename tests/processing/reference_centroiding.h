// The centroiding as it was before it was made faster, kept word for word in its steps so that the
// fast version can be checked against it point for point on random spectra.
#pragma once

#include "model/spectrum.h"

#include <vector>

namespace reference {

// The centroids of `input` as the points of `output` (ascending m/z, a later peak at an equal m/z
// replacing the earlier one); `output` is left empty for an input not sorted by m/z.
void centroid(const nolda::Spectrum& input, nolda::Spectrum& output, bool smoothedHeight, bool interpolatedBounds,
              double levelPercent);

// VecSDASmoother::smooth with the given width (0 … 24).
void smooth(std::vector<float>& values, unsigned width);

}  // namespace reference
