// Centroiding cost is linear in the points apart from one sort of the candidate indices: the scratch vectors are
// kept per thread between calls, so centroiding a run of spectra allocates nothing per point (and,
// once the largest spectrum has been seen, nothing per spectrum either, apart from the output map).
#include "processing/centroiding.h"

#include "diag/log.h"
#include "processing/centroiding_steps.h"
#include "processing/peak_centroid.h"
#include "processing/vec_sda_smoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvo {

namespace {

// Smoothed values below this end a peak's extension.
constexpr double kSignalTolerance = 1e-10;

struct Workspace {
    std::vector<nolda::SpectrumPoint> filled;
    VecSDASmoother<float> smoother;
    std::vector<uint32_t> order;
    std::vector<char> used;
};

Workspace& workspace()
{
    thread_local Workspace work;
    return work;
}

// The points of the peak around candidate `h`: h - 2 … h + 2, extended on each side while the smoothed
// signal keeps falling. Marks the points no later candidate may start from; the outermost point taken
// by each extension stays free.
void peakRange(std::size_t h, const std::vector<float>& s, std::vector<char>& used, std::size_t& low,
               std::size_t& high)
{
    const std::size_t last = s.size() - 1;
    const std::size_t a = h >= 2 ? h - 2 : 0;
    const std::size_t b = std::min(h + 2, last);
    std::size_t j = a;
    while (j > 0 && s[j - 1] >= kSignalTolerance && s[j - 1] <= s[j]) {
        used[j] = 1;
        --j;
    }
    for (std::size_t k = a; k <= b; ++k)
        used[k] = 1;
    std::size_t l = b;
    while (l < last && s[l + 1] >= kSignalTolerance && s[l + 1] <= s[l]) {
        used[l] = 1;
        ++l;
    }
    low = j;
    high = l;
}

}  // namespace

void centroid(const nolda::Spectrum& input, nolda::SpectrumMap& output, bool smoothedHeight,
              bool interpolatedBounds, double levelPercent)
{
    output.clear();
    if (input.isEmpty())
        return;
    Workspace& work = workspace();
    if (!centroiding::fillProfileGaps(input, work.filled)) {
        log(kelt::log::ERROR, "Unable to perform centroiding: Peaks not sorted by m/z");
        return;
    }
    const std::vector<nolda::SpectrumPoint>& filled = work.filled;
    centroiding::orderPeakCandidates(filled, work.order);

    std::vector<float>& smoothed = work.smoother.values();
    smoothed.resize(filled.size());
    for (std::size_t i = 0; i < filled.size(); ++i)
        smoothed[i] = filled[i].signal;
    work.smoother.setWidth(1);
    work.smoother.smooth();
    const std::vector<float>& s = work.smoother.values();

    work.used.assign(filled.size(), 0);
    for (const uint32_t h : work.order) {
        if (work.used[h])
            continue;
        std::size_t low = 0;
        std::size_t high = 0;
        peakRange(h, s, work.used, low, high);
        const PeakCentroidResult peak = peakCentroid(filled.data() + low, high - low + 1, interpolatedBounds,
                                                     levelPercent);
        if (peak.mz == 0.0)
            continue;
        float height = smoothedHeight ? s[low] : filled[low].signal;
        for (std::size_t i = low + 1; i <= high; ++i)
            height = std::max(height, smoothedHeight ? s[i] : filled[i].signal);
        output.set(peak.mz, height, peak.saturated);
    }
}

double nearestMz(double targetMz, const nolda::Spectrum& spectrum, double tolerance)
{
    double best = 0.0;
    double bestDistance = tolerance;
    for (const nolda::SpectrumPoint& point : spectrum) {
        const double distance = std::fabs(point.mz - targetMz);
        if (distance < bestDistance) {
            best = point.mz;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace orvo
