#include "processing/mz_filterer.h"

#include <algorithm>

namespace orvo {

bool MzFilterer::rejects(double mz) const
{
    if (targetMzs_.empty())
        return false;
    // Compared against the window ends rather than |mz - target|: a point that reads exactly as
    // target + tolerance (500.02 for 500.0 and 0.02) is outside, although the subtraction in binary
    // floating point comes out a hair below the tolerance.
    return std::none_of(targetMzs_.begin(), targetMzs_.end(),
                        [this, mz](double target) { return mz > target - tolerance_ && mz < target + tolerance_; });
}

void MzFilterer::filter(nolda::Spectrum& spectrum)
{
    if (targetMzs_.empty())
        return;
    auto rejected = [this](const nolda::SpectrumPoint& point) { return rejects(point.mz); };
    if (std::none_of(spectrum.begin(), spectrum.end(), rejected))
        return;
    nolda::Spectrum::Points& points = spectrum.mutablePoints();
    points.erase(std::remove_if(points.begin(), points.end(), rejected), points.end());
}

}  // namespace orvo
