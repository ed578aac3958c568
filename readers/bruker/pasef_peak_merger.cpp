#include "readers/bruker/pasef_peak_merger.h"

#include "model/spectrum_map.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

// Values closer than this count as equal when the peaks are ranked.
constexpr double kRankingEpsilon = 2.220446049250313e-12;

// -1, 0 or 1 as a is below, within the epsilon of, or above b.
int compareValues(double a, double b)
{
    if (std::fabs(a - b) <= kRankingEpsilon)
        return 0;
    return a < b ? -1 : 1;
}

}  // namespace

void PasefPeakMerger::merge(std::vector<ScanPeak>& pool, nolda::SpectrumMap& output)
{
    output.clear();
    std::stable_sort(pool.begin(), pool.end(), [](const ScanPeak& a, const ScanPeak& b) { return a.mz < b.mz; });
    const std::size_t size = pool.size();
    removed_.assign(size, false);
    byIntensity_.resize(size);
    for (std::size_t i = 0; i < size; ++i)
        byIntensity_[i] = i;
    std::stable_sort(byIntensity_.begin(), byIntensity_.end(), [&pool](std::size_t a, std::size_t b) {
        const ScanPeak& x = pool[a];
        const ScanPeak& y = pool[b];
        if (const int c = compareValues(x.intensity, y.intensity))
            return c > 0;
        if (const int c = compareValues(x.scan, y.scan))
            return c < 0;
        return compareValues(x.mz, y.mz) < 0;
    });

    std::size_t next = 0;  // the first entry of byIntensity_ that may still be in the pool
    for (;;) {
        while (next < size && removed_[byIntensity_[next]])
            ++next;
        if (next == size)
            break;
        const double seed = pool[byIntensity_[next]].mz;

        // The window [seed - tolerance, seed + tolerance] in m/z order; per scan the first peak is
        // kept unless a later one of that scan lies strictly nearer to the seed.
        kept_.clear();
        const auto first = std::lower_bound(pool.begin(), pool.end(), seed - kMzTolerance,
                                            [](const ScanPeak& peak, double mz) { return peak.mz < mz; });
        for (std::size_t i = std::size_t(first - pool.begin()); i < size && pool[i].mz <= seed + kMzTolerance; ++i) {
            if (removed_[i])
                continue;
            const auto sameScan = std::find_if(kept_.begin(), kept_.end(),
                                               [&](const auto& entry) { return entry.first == pool[i].scan; });
            if (sameScan == kept_.end())
                kept_.emplace_back(pool[i].scan, i);
            else if (std::fabs(pool[i].mz - seed) < std::fabs(pool[sameScan->second].mz - seed))
                sameScan->second = i;
        }
        std::sort(kept_.begin(), kept_.end());  // summed scan by scan

        float signal = 0.0f;
        double weightedMz = 0.0;
        double plainMz = 0.0;
        for (const auto& entry : kept_) {
            const ScanPeak& peak = pool[entry.second];
            signal += static_cast<float>(peak.intensity);
            weightedMz += peak.mz * static_cast<double>(peak.intensity);
            plainMz += peak.mz;
            removed_[entry.second] = true;
        }
        // Peaks without intensity carry no weight: they stay at their plain mean m/z instead of
        // collapsing onto m/z 0.
        const double mz = signal != 0.0f ? weightedMz / signal : plainMz / double(kept_.size());
        output.set(mz, signal, false);
    }
}

}  // namespace orvo
