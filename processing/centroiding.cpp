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
#include <iterator>
#include <vector>

namespace orvo {

namespace {

// Smoothed values below this end a peak's extension.
constexpr double kSignalTolerance = 1e-10;

struct Peak {
    double mz;
    float height;
    bool saturated;
    uint32_t rank;  // order in which the peak was found
};

struct Workspace {
    std::vector<nolda::SpectrumPoint> filled;
    std::vector<Peak> peaks;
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
void peakRange(std::size_t h, const std::vector<float>& s, std::vector<char>& used, std::size_t& low, std::size_t& high)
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

// Sorts the peaks by ascending m/z; among peaks at exactly the same m/z the one found later comes last
// and is the one kept.
void sortPeaks(std::vector<Peak>& peaks)
{
    std::sort(peaks.begin(), peaks.end(),
              [](const Peak& a, const Peak& b) { return a.mz < b.mz || (a.mz == b.mz && a.rank < b.rank); });
}

// Writes the sorted peaks into the output map in ascending m/z order, so each entry goes in at the end
// of the map instead of being searched for.
void storePeaks(const std::vector<Peak>& peaks, nolda::SpectrumMap& output)
{
    nolda::SpectrumMap::Entries& entries = output.entries();
    for (const Peak& peak : peaks) {
        const nolda::SpectrumMapEntry entry{peak.height, peak.saturated};
        if (!entries.empty() && std::prev(entries.end())->first == peak.mz)
            std::prev(entries.end())->second = entry;
        else
            entries.emplace_hint(entries.end(), peak.mz, entry);
    }
}

void storePeaks(const std::vector<Peak>& peaks, nolda::Spectrum::Points& output)
{
    output.reserve(peaks.size());
    for (const Peak& peak : peaks) {
        const nolda::SpectrumPoint point{peak.mz, peak.height, peak.saturated};
        if (!output.empty() && output.back().mz == peak.mz)
            output.back() = point;
        else
            output.push_back(point);
    }
}

// Finds the peaks of `input` into work.peaks, in the order they are found; false when the input is
// not sorted by m/z (reported).
bool findPeaks(const nolda::Spectrum& input, bool smoothedHeight, bool interpolatedBounds, double levelPercent,
               Workspace& work)
{
    work.peaks.clear();
    if (input.isEmpty())
        return true;
    if (!centroiding::fillProfileGaps(input, work.filled)) {
        log(kelt::log::ERROR, "Unable to perform centroiding: Peaks not sorted by m/z");
        return false;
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
        const PeakCentroidResult peak =
            peakCentroid(filled.data() + low, high - low + 1, interpolatedBounds, levelPercent);
        // 0: no centroid. NaN (from NaN m/z in the input) would break the ordering of the output map.
        if (peak.mz == 0.0 || std::isnan(peak.mz))
            continue;
        float height = smoothedHeight ? s[low] : filled[low].signal;
        for (std::size_t i = low + 1; i <= high; ++i)
            height = std::max(height, smoothedHeight ? s[i] : filled[i].signal);
        work.peaks.push_back({peak.mz, height, peak.saturated, static_cast<uint32_t>(work.peaks.size())});
    }
    sortPeaks(work.peaks);
    return true;
}

}  // namespace

void centroid(const nolda::Spectrum& input, nolda::SpectrumMap& output, bool smoothedHeight, bool interpolatedBounds,
              double levelPercent)
{
    output.clear();
    Workspace& work = workspace();
    if (findPeaks(input, smoothedHeight, interpolatedBounds, levelPercent, work))
        storePeaks(work.peaks, output);
}

void centroid(const nolda::Spectrum& input, nolda::Spectrum& output, bool smoothedHeight, bool interpolatedBounds,
              double levelPercent)
{
    output.clear();
    Workspace& work = workspace();
    if (findPeaks(input, smoothedHeight, interpolatedBounds, levelPercent, work))
        storePeaks(work.peaks, output.mutablePoints());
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
