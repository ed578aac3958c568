/*
 * Removes a spectrum's points whose signal is not strictly above a positive threshold, keeping the
 * rest in order; a NaN signal is removed as well.
 */
#include "processing/ms_signal_thresh_filterer.h"

#include <algorithm>

namespace orvo {

void MSSignalThreshFilterer::filter(nolda::Spectrum& spectrum)
{
    // A NaN threshold also fails this test and keeps everything.
    if (!(threshold_ > 0.0))
        return;
    const double threshold = threshold_;
    auto dropped = [threshold](const nolda::SpectrumPoint& point) {
        return !(static_cast<double>(point.signal) > threshold);
    };
    // Returning here never calls mutablePoints when nothing would be dropped.
    if (std::none_of(spectrum.begin(), spectrum.end(), dropped))
        return;
    nolda::Spectrum::Points& points = spectrum.mutablePoints();
    points.erase(std::remove_if(points.begin(), points.end(), dropped), points.end());
}

}  // namespace orvo
