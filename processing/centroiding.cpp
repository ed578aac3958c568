// Centroiding cost is linear in the points apart from the sort of the peaks found: the scratch vectors
// are kept per thread between calls, so centroiding a run of spectra allocates nothing per point (and,
// once the largest spectrum has been seen, nothing per spectrum either, apart from the output map).
#include "processing/centroiding.h"

#include "diag/log.h"
#include "processing/centroiding_steps.h"
#include "processing/largest_signal.h"
#include "processing/peak_candidate_queue.h"
#include "processing/peak_centroid.h"
#include "processing/radix_sort.h"
#include "processing/vec_sda_smoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    std::vector<Peak> found;          // in the order found
    std::vector<uint64_t> apexOrder;  // per peak found: its apex's index above its rank
    std::vector<uint64_t> sortScratch;
    std::vector<Peak> peaks;  // in ascending m/z order
    VecSDASmoother<float> smoother;
    centroiding::PeakCandidateQueue candidates;
};

Workspace& workspace()
{
    thread_local Workspace work;
    return work;
}

// The points low … high of the peak around candidate `h`: h - 2 … h + 2, extended on each side while
// the smoothed signal keeps falling. No later candidate may start from these points, except from the
// outermost point taken by each extension: those stay candidates.
struct PeakRange {
    std::size_t low;
    std::size_t high;
    std::size_t claimedLow;
    std::size_t claimedHigh;
};

PeakRange peakRange(std::size_t h, const std::vector<float>& s)
{
    const std::size_t last = s.size() - 1;
    const std::size_t a = h >= 2 ? h - 2 : 0;
    const std::size_t b = std::min(h + 2, last);
    std::size_t j = a;
    while (j > 0 && s[j - 1] >= kSignalTolerance && s[j - 1] <= s[j])
        --j;
    std::size_t l = b;
    while (l < last && s[l + 1] >= kSignalTolerance && s[l + 1] <= s[l])
        ++l;
    return {j, l, j < a ? j + 1 : a, l > b ? l - 1 : b};
}

bool beforeByMz(const Peak& a, const Peak& b)
{
    return a.mz < b.mz || (a.mz == b.mz && a.rank < b.rank);
}

// Puts the peaks found into ascending m/z order; among peaks at exactly the same m/z the one found
// later comes last and is the one kept. Each centroid lies among its peak's points, so taken in the
// order of their apexes the peaks are nearly sorted: an insertion sort finishes them in about linear
// time, and hands over to a full sort should they be far from sorted after all.
void sortPeaks(Workspace& work)
{
    sortByUpperHalf(work.apexOrder.data(), work.apexOrder.size(), work.sortScratch);
    std::vector<Peak>& peaks = work.peaks;
    peaks.clear();
    for (const uint64_t apexAndRank : work.apexOrder)
        peaks.push_back(work.found[static_cast<uint32_t>(apexAndRank)]);
    std::size_t movesLeft = 8 * peaks.size();
    for (std::size_t i = 1; i < peaks.size(); ++i) {
        const Peak peak = peaks[i];
        std::size_t j = i;
        for (; j > 0 && beforeByMz(peak, peaks[j - 1]) && movesLeft > 0; --j, --movesLeft)
            peaks[j] = peaks[j - 1];
        peaks[j] = peak;
        if (movesLeft == 0) {
            std::sort(peaks.begin(), peaks.end(), beforeByMz);
            return;
        }
    }
}

// The sorted peaks go on at the end of the map; a later peak at the same m/z replaces the earlier one.
void storePeaks(const std::vector<Peak>& peaks, nolda::SpectrumMap& output)
{
    for (const Peak& peak : peaks)
        output.set(peak.mz, peak.height, peak.saturated);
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

// Finds the peaks of `input` into work.peaks, in ascending m/z order; false when the input is not
// sorted by m/z (reported).
bool findPeaks(const nolda::Spectrum& input, bool smoothedHeight, bool interpolatedBounds, double levelPercent,
               Workspace& work)
{
    work.peaks.clear();
    work.found.clear();
    work.apexOrder.clear();
    if (input.isEmpty())
        return true;
    if (!centroiding::fillProfileGaps(input, work.filled)) {
        log(kelt::log::ERROR, "Unable to perform centroiding: Peaks not sorted by m/z");
        return false;
    }
    const std::vector<nolda::SpectrumPoint>& filled = work.filled;

    std::vector<float>& smoothed = work.smoother.values();
    smoothed.resize(filled.size());
    for (std::size_t i = 0; i < filled.size(); ++i)
        smoothed[i] = filled[i].signal;
    work.smoother.setWidth(1);
    work.smoother.smooth();
    const std::vector<float>& s = work.smoother.values();

    // The most intense point no earlier peak has claimed is the apex of the next peak.
    work.candidates.reset(filled);
    for (std::size_t h; (h = work.candidates.next()) != centroiding::PeakCandidateQueue::kNone;) {
        const PeakRange range = peakRange(h, s);
        work.candidates.claim(range.claimedLow, range.claimedHigh);
        const std::size_t low = range.low;
        const std::size_t high = range.high;
        const PeakCentroidResult peak =
            peakCentroid(filled.data() + low, high - low + 1, interpolatedBounds, levelPercent);
        // 0: no centroid. NaN (from NaN m/z in the input) would break the ordering of the output map.
        if (peak.mz == 0.0 || std::isnan(peak.mz))
            continue;
        const std::size_t count = high - low + 1;
        const float height =
            smoothedHeight ? largestSignal(count, [&s, low](std::size_t i) { return s[low + i]; })
                           : largestSignal(count, [&filled, low](std::size_t i) { return filled[low + i].signal; });
        const uint32_t rank = static_cast<uint32_t>(work.found.size());
        work.found.push_back({peak.mz, height, peak.saturated, rank});
        work.apexOrder.push_back(static_cast<uint64_t>(h) << 32 | rank);
    }
    sortPeaks(work);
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
