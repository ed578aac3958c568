// Centroiding works on a "filled" copy of the profile: every gap wider than the local point spacing
// receives zero points, so that a peak standing alone in the data still falls to zero on both sides
// and the Gaussian smoothing does not smear neighbouring peaks across an empty m/z range.
#include "processing/centroiding_steps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvo {
namespace centroiding {

namespace {

// Signals closer than this are treated as equal when ordering peak candidates.
constexpr double kSignalTolerance = 1e-10;
// The largest spacing used for filling gaps: spectra sampled more coarsely are filled at this step.
constexpr double kSpacingCap = 0.1;

// interval[k] (k >= 1): the smallest spacing at or above point k, capped; it is the step at which the
// gap just below point k is filled. Also finds the lowest signal. False when the m/z values decrease.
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

// Appends the zero points that fill the gap between `low` and `high`, spaced by `step`.
void fillGap(double low, double high, double step, std::vector<nolda::SpectrumPoint>& filled)
{
    // With equal m/z values further up the spacing is 0: there is no step to fill with. The loop below
    // would not fill the gap but put three zero points on its lower end and one on its upper end,
    // repeating those m/z values with a zero signal in the middle of the data.
    if (!(step > 0.0))
        return;
    double position = low;
    double remaining = high - low;
    int count = 0;
    bool jumped = false;
    while (remaining > 1.9 * step) {
        if (count < 3 || position > high - 3.1 * step) {
            position += step;
        } else {
            // Past the first three points of a wide gap: jump to three steps before its end. After the
            // jump the position lies past high - 3.1 step, so this happens once per gap; landing here a
            // second time means the step is lost in rounding at this m/z (a spacing of a few units in
            // the last place, or an infinite m/z), and jumping again would fill zero points forever.
            if (jumped)
                break;
            jumped = true;
            position = high - 3.0 * step;
            remaining = 4.0 * step;
        }
        filled.push_back({position, 0.0f, false});
        ++count;
        remaining -= step;
    }
}

}  // namespace

bool fillProfileGaps(const nolda::Spectrum& input, std::vector<nolda::SpectrumPoint>& filled)
{
    thread_local std::vector<double> interval;  // kept between calls: no allocation per spectrum
    filled.clear();
    const std::size_t n = input.size();
    if (n == 0)
        return true;
    float minSignal = 0.0f;
    if (!measureSpacing(input, interval, minSignal))
        return false;

    // Points at the spectrum's lowest level are its baseline and become 0. A lone point has nothing to
    // stand above, so it is a peak of its own rather than a baseline.
    const double zeroLevel = n > 1 ? static_cast<double>(minSignal) + kSignalTolerance : -HUGE_VAL;
    const nolda::SpectrumPoint* p = input.data();
    auto copyPoint = [&](const nolda::SpectrumPoint& point) {
        filled.push_back(point);
        if (point.signal < zeroLevel)
            filled.back().signal = 0.0f;
    };
    filled.reserve(2 * n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        copyPoint(p[i]);
        fillGap(p[i].mz, p[i + 1].mz, interval[i + 1], filled);
    }
    copyPoint(p[n - 1]);
    return true;
}

void orderPeakCandidates(const std::vector<nolda::SpectrumPoint>& points, std::vector<uint32_t>& order)
{
    // Ascending by signal, equal signals in index order: read backwards this is the visiting order.
    // Positive floats order like their bit patterns, so a stable radix sort of (bits, index) pairs
    // started in index order gives that order in linear time.
    thread_local std::vector<uint64_t> keys;
    thread_local std::vector<uint64_t> scratch;
    keys.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (points[i].signal > 0.0f) {
            uint32_t bits = 0;
            std::memcpy(&bits, &points[i].signal, sizeof bits);
            keys.push_back(static_cast<uint64_t>(bits) << 32 | static_cast<uint32_t>(i));
        }
    }
    scratch.resize(keys.size());
    for (unsigned shift = 32; shift < 64; shift += 8) {
        std::size_t start[257] = {};
        for (uint64_t key : keys)
            ++start[((key >> shift) & 0xff) + 1];
        if (start[((keys.empty() ? 0 : keys[0]) >> shift & 0xff) + 1] == keys.size())
            continue;  // every key has the same byte here: the pass would change nothing
        for (std::size_t b = 1; b <= 256; ++b)
            start[b] += start[b - 1];
        for (uint64_t key : keys)
            scratch[start[(key >> shift) & 0xff]++] = key;
        keys.swap(scratch);
    }
    order.resize(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        order[i] = static_cast<uint32_t>(keys[i]);

    // Distinct signals closer than the tolerance count as equal and so go by index as well. Floats of
    // 2^-10 and above are always further apart than that, so this only ever regroups tiny signals.
    auto signal = [&points](uint32_t i) { return static_cast<double>(points[i].signal); };
    for (std::size_t first = 0; first < order.size();) {
        std::size_t last = first;
        while (last + 1 < order.size() && signal(order[last + 1]) - signal(order[last]) <= kSignalTolerance)
            ++last;
        if (signal(order[last]) != signal(order[first]))
            std::sort(order.begin() + first, order.begin() + last + 1);
        first = last + 1;
    }
    std::reverse(order.begin(), order.end());
}

}  // namespace centroiding
}  // namespace orvo
