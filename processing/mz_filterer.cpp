#include "processing/mz_filterer.h"

#include <algorithm>
#include <cmath>

namespace orvo {

bool MzFilterer::rejects(double mz) const
{
    if (targetMzs_.empty())
        return false;
    return std::none_of(targetMzs_.begin(), targetMzs_.end(),
                        [this, mz](double target) { return std::fabs(mz - target) < tolerance_; });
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
