// The automatic threshold separates noise from signal. Noise points are many and weak, so the
// histogram of intensities falls steeply from its first bins; where the fall flattens out to less than
// the slope limit (5 percentage points per bin) the noise has ended. The bin width follows the data:
// the distance from the weakest sample to the 65th percentile (at least 1), plus 0.1.
//
// Only every 100th point of the group is sampled, so the cost is one pass over the points plus
// sorting about a hundredth of them.
#include "processing/ms_auto_filterer.h"

#include "model/scan_group.h"
#include "processing/numeric_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvo {

namespace {

constexpr uint64_t kSampleEvery = 100;

std::vector<double> sampleSignals(const nolda::ScanGroup& group)
{
    std::vector<double> samples;
    uint64_t count = 0;
    for (const auto& scan : group.scans()) {
        const nolda::Spectrum& spectrum = scan->spectrum();
        // The first point of this scan whose running count over the group is a multiple of 100.
        const uint64_t offset = (kSampleEvery - count % kSampleEvery) % kSampleEvery;
        for (uint64_t i = offset; i < spectrum.size(); i += kSampleEvery) {
            // A NaN signal has no place in a histogram (and would break the sort).
            if (!std::isnan(spectrum[i].signal))
                samples.push_back(spectrum[i].signal);
        }
        count += spectrum.size();
    }
    return samples;
}

// Percentage of the samples in each bin of `width` starting at `minimum`; a bin is closed by the first
// sample beyond it, at most one bin per sample, and the last, open bin is not recorded.
std::vector<double> binPercentages(const std::vector<double>& sorted, double minimum, double width)
{
    std::vector<double> percentages;
    const double total = static_cast<double>(sorted.size());
    uint64_t inBin = 0;
    for (double sample : sorted) {
        if (sample > (static_cast<double>(percentages.size()) + 1.0) * width + minimum) {
            percentages.push_back(static_cast<double>(inBin) * 100.0 / total);
            inBin = 0;
        }
        ++inBin;
    }
    return percentages;
}

}  // namespace

void MSAutoFilterer::computeThreshold(const nolda::ScanGroup& group)
{
    setThreshold(0.0);
    std::vector<double> samples = sampleSignals(group);
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    const double p = percentileOf(samples, percentile_);
    if (p == 0.0)
        return;
    const double minimum = samples.front();
    const double width = std::max(1.0, p - minimum) + 0.1;
    const std::vector<double> percentages = binPercentages(samples, minimum, width);

    // Slope between consecutive bins, placed at the boundary between them.
    std::vector<double> positions;
    std::vector<double> slopes;
    for (std::size_t i = 1; i < percentages.size(); ++i) {
        positions.push_back(static_cast<double>(i) * width + minimum);
        slopes.push_back(percentages[i] - percentages[i - 1]);
    }
    const double limit = slopeLimit_;
    if (!(limit > 0.0))
        return;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        if (slopes[i - 1] <= -limit && slopes[i] >= -limit) {
            setThreshold(interpolateAt(slopes[i - 1], positions[i - 1], slopes[i], positions[i], -limit));
            return;
        }
    }
}

}  // namespace orvo
