// Centroiding works on a "filled" copy of the profile: every gap wider than the local point spacing
// receives zero points, so that a peak standing alone in the data still falls to zero on both sides
// and the Gaussian smoothing does not smear neighbouring peaks across an empty m/z range.
//
// Cost is linear in the points apart from one sort of the candidate indices: the scratch vectors are
// kept per thread between calls, so centroiding a run of spectra allocates nothing per point (and,
// once the largest spectrum has been seen, nothing per spectrum either, apart from the output map).
#include "processing/centroiding.h"

#include "diag/log.h"
#include "processing/peak_centroid.h"
#include "processing/vec_sda_smoother.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace orvo {

namespace {

// Signals closer than this are treated as equal when ordering peak candidates, and smoothed values
// below it end a peak's extension.
constexpr double kSignalTolerance = 1e-10;
// The largest spacing used for filling gaps: spectra sampled more coarsely are filled at this step.
constexpr double kSpacingCap = 0.1;

struct Workspace {
    std::vector<double> interval;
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

// interval[k] (k >= 1): the smallest spacing at or above point k, capped; it sets the step at which the
// gap just below point k is filled.
bool measureSpacing(const nolda::Spectrum& input, std::vector<double>& interval, float& minSignal)
{
    const std::size_t n = input.size();
    const nolda::SpectrumPoint* p = input.data();
    double largestSpacing = 0.0;
    minSignal = p[0].signal;
    for (std::size_t i = 1; i < n; ++i) {
        const double spacing = p[i].mz - p[i - 1].mz;
        if (spacing < 0.0)
            return false;
        largestSpacing = std::max(largestSpacing, spacing);
        minSignal = std::min(minSignal, p[i].signal);
    }
    const double cap = std::min(largestSpacing, kSpacingCap);
    interval.assign(n, cap);
    double running = cap;
    for (std::size_t k = n - 1; k >= 1; --k) {
        running = std::min(running, p[k].mz - p[k - 1].mz);
        interval[k] = running;
    }
    if (n > 1)
        interval[0] = interval[1];
    return true;
}

// Appends the zero points that fill the gap between `low` and `high`, spaced by `step`: evenly when the
// gap is narrow, otherwise three after `low` and three before `high`.
void fillGap(double low, double high, double step, std::vector<nolda::SpectrumPoint>& filled)
{
    // With equal m/z values further up the spacing is 0 and there is no step to fill with; the loop
    // below would never end.
    if (!(step > 0.0))
        return;
    double position = low;
    double remaining = high - low;
    int count = 0;
    while (remaining > 1.9 * step) {
        if (count < 3 || position > high - 3.1 * step) {
            position += step;
        } else {
            position = high - 3.0 * step;
            remaining = 4.0 * step;
        }
        filled.push_back({position, 0.0f, false});
        ++count;
        remaining -= step;
    }
}

void buildFilled(const nolda::Spectrum& input, const std::vector<double>& interval, float minSignal,
                 std::vector<nolda::SpectrumPoint>& filled)
{
    const std::size_t n = input.size();
    const nolda::SpectrumPoint* p = input.data();
    // Points at the spectrum's lowest level are its baseline and become 0. A lone point has nothing to
    // stand above, so it is a peak of its own rather than a baseline.
    const double zeroLevel = n > 1 ? static_cast<double>(minSignal) + kSignalTolerance : -HUGE_VAL;
    auto copyPoint = [&](const nolda::SpectrumPoint& point) {
        filled.push_back(point);
        if (point.signal < zeroLevel)
            filled.back().signal = 0.0f;
    };
    filled.clear();
    filled.reserve(2 * n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        copyPoint(p[i]);
        fillGap(p[i].mz, p[i + 1].mz, interval[i + 1], filled);
    }
    copyPoint(p[n - 1]);
}

// Indices of the positive points, to be visited from the back: highest signal first and, among signals
// within the tolerance of each other, the later point first.
void orderCandidates(const std::vector<nolda::SpectrumPoint>& filled, std::vector<uint32_t>& order)
{
    order.clear();
    for (std::size_t i = 0; i < filled.size(); ++i)
        if (filled[i].signal > 0.0f)
            order.push_back(static_cast<uint32_t>(i));
    auto signal = [&filled](uint32_t i) { return static_cast<double>(filled[i].signal); };
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return signal(a) < signal(b); });
    // Distinct signals closer than the tolerance count as equal and so keep index order. Floats of
    // 2^-10 and above are always further apart than that, so this only ever regroups tiny signals.
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first;
        while (last + 1 < order.size() && signal(order[last + 1]) - signal(order[last]) <= kSignalTolerance)
            ++last;
        if (signal(order[last]) != signal(order[first]))
            std::sort(order.begin() + first, order.begin() + last + 1);
        first = last + 1;
    }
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
    float minSignal = 0.0f;
    if (!measureSpacing(input, work.interval, minSignal)) {
        log(kelt::log::ERROR, "Unable to perform centroiding: Peaks not sorted by m/z");
        return;
    }
    buildFilled(input, work.interval, minSignal, work.filled);
    const std::vector<nolda::SpectrumPoint>& filled = work.filled;
    orderCandidates(filled, work.order);

    std::vector<float>& smoothed = work.smoother.values();
    smoothed.resize(filled.size());
    for (std::size_t i = 0; i < filled.size(); ++i)
        smoothed[i] = filled[i].signal;
    work.smoother.setWidth(1);
    work.smoother.smooth();
    const std::vector<float>& s = work.smoother.values();

    work.used.assign(filled.size(), 0);
    for (auto it = work.order.rbegin(); it != work.order.rend(); ++it) {
        const std::size_t h = *it;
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
