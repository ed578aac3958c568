// The first steps of centroiding, apart so that each can be checked on its own.
#pragma once

#include "model/spectrum.h"

#include <vector>

namespace orvo {
namespace centroiding {

// Builds in `filled` the profile with its gaps filled: every point of `input`, with the points at the
// spectrum's lowest level set to 0 (unless the spectrum is a single point), and between two neighbours
// zero points spaced by the smallest spacing found at or above the upper neighbour (at most 0.1):
// evenly across a narrow gap, three after the lower and three before the upper neighbour across a wide
// one. Where that spacing is 0 (an m/z repeated further up) the gap stays as it is.
// Returns false, leaving `filled` empty, when the input is not sorted by m/z (equal m/z are fine).
bool fillProfileGaps(const nolda::Spectrum& input, std::vector<nolda::SpectrumPoint>& filled);

}  // namespace centroiding
}  // namespace orvo
