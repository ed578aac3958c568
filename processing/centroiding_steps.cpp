// Centroiding works on a "filled" copy of the profile: every gap wider than the local point spacing
// receives zero points, so that a peak standing alone in the data still falls to zero on both sides
// and the Gaussian smoothing does not smear neighbouring peaks across an empty m/z range.
#include "processing/centroiding_steps.h"

#include <algorithm>
#include <cmath>

namespace orvo {
namespace centroiding {

namespace {

// Signals closer than this above the lowest one count as the lowest level.
constexpr double kSignalTolerance = 1e-10;
// The largest spacing used for filling gaps: spectra sampled more coarsely are filled at this step.
constexpr double kSpacingCap = 0.1;

// What the gap filling needs to know of the spacings: smallestAbove[k] (k >= 1) is the smallest
// spacing at or above point k, the step at which the gap just below point k is filled (before the
// cap); the cap is the largest spacing, at most kSpacingCap. Also finds the lowest signal. False when
// the m/z values decrease.
//
// The running minimum is a chain of dependent comparisons, one per point, and so are the largest
// spacing and the lowest signal. Long spectra are therefore cut into kChains stretches walked side by
// side, each from its own top end, so that the chains overlap; then each stretch takes in the smallest
// spacing of the stretches above it. The smallest or largest of a set of values does not depend on the
// order they are compared in (NaNs are passed over by every comparison here; only the sign of a zero
// may differ, and a zero step fills nothing while a zero cap or lowest signal acts alike), so the
// result is that of one walk from the top.
constexpr std::size_t kChains = 4;

struct SpacingChains {
    double running[kChains];
    double largest[kChains];
    float lowest[kChains];
    bool decreasing = false;

    SpacingChains()
    {
        std::fill(running, running + kChains, HUGE_VAL);
        std::fill(largest, largest + kChains, 0.0);
        std::fill(lowest, lowest + kChains, HUGE_VALF);
    }

    // Takes in point k (k >= 1) on chain c.
    void take(std::size_t c, const nolda::SpectrumPoint* p, std::size_t k, double* smallestAbove)
    {
        const double spacing = p[k].mz - p[k - 1].mz;
        decreasing |= spacing < 0.0;
        running[c] = spacing < running[c] ? spacing : running[c];
        smallestAbove[k] = running[c];
        largest[c] = spacing > largest[c] ? spacing : largest[c];
        lowest[c] = p[k].signal < lowest[c] ? p[k].signal : lowest[c];
    }
};

bool measureSpacing(const nolda::Spectrum& input, std::vector<double>& smallestAbove, double& cap, float& minSignal)
{
    const std::size_t n = input.size();
    const nolda::SpectrumPoint* p = input.data();
    smallestAbove.resize(n);
    double* above = smallestAbove.data();
    SpacingChains chains;
    // Stretch c holds the points first[c] … first[c + 1] - 1; none is shorter than the last one.
    const std::size_t length = (n - 1 + kChains - 1) / kChains;
    std::size_t first[kChains + 1];
    for (std::size_t c = 0; c < kChains; ++c)
        first[c] = std::min(n, 1 + c * length);
    first[kChains] = n;
    const std::size_t lastLength = n - first[kChains - 1];
    // The tops of the longer stretches alone, then every stretch a point at a time.
    for (std::size_t c = 0; c + 1 < kChains; ++c)
        for (std::size_t k = first[c + 1]; k-- > first[c] + lastLength;)
            chains.take(c, p, k, above);
    for (std::size_t t = lastLength; t-- > 0;)
        for (std::size_t c = 0; c < kChains; ++c)
            chains.take(c, p, first[c] + t, above);
    double fromAbove = chains.running[kChains - 1];
    for (std::size_t c = kChains - 1; c-- > 0;) {
        for (std::size_t k = first[c]; k < first[c + 1]; ++k)
            above[k] = fromAbove < above[k] ? fromAbove : above[k];
        fromAbove = chains.running[c] < fromAbove ? chains.running[c] : fromAbove;
    }
    if (chains.decreasing)
        return false;
    double largest = chains.largest[0];
    float lowest = chains.lowest[0];
    for (std::size_t c = 1; c < kChains; ++c) {
        largest = chains.largest[c] > largest ? chains.largest[c] : largest;
        lowest = chains.lowest[c] < lowest ? chains.lowest[c] : lowest;
    }
    cap = std::min(largest, kSpacingCap);
    // As a scan from the first point would find it, which keeps a NaN first signal.
    minSignal = std::isnan(p[0].signal) || p[0].signal < lowest ? p[0].signal : lowest;
    return true;
}

// Whether the gap between two neighbours `gap` apart receives zero points at `step`. With equal m/z
// values further up the step is 0: there is no step to fill with. Filling anyway would not fill the
// gap but put three zero points on its lower end and one on its upper end, repeating those m/z values
// with a zero signal in the middle of the data.
bool needsFilling(double gap, double step)
{
    return step > 0.0 && gap > 1.9 * step;
}

// Appends the zero points that fill the gap between `low` and `high`, spaced by `step`.
void fillGap(double low, double high, double step, std::vector<nolda::SpectrumPoint>& filled)
{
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
        // Field by field: a point put together on the stack would be read back whole before its
        // parts have reached memory, which stalls the copy.
        filled.emplace_back();
        filled.back().mz = position;
        ++count;
        remaining -= step;
    }
}

}  // namespace

bool fillProfileGaps(const nolda::Spectrum& input, std::vector<nolda::SpectrumPoint>& filled)
{
    thread_local std::vector<double> smallestAbove;  // kept between calls: no allocation per spectrum
    filled.clear();
    const std::size_t n = input.size();
    if (n == 0)
        return true;
    double cap = 0.0;
    float minSignal = 0.0f;
    if (!measureSpacing(input, smallestAbove, cap, minSignal))
        return false;

    // Points at the spectrum's lowest level are its baseline and become 0. A lone point has nothing to
    // stand above, so it is a peak of its own rather than a baseline.
    const double zeroLevel = n > 1 ? static_cast<double>(minSignal) + kSignalTolerance : -HUGE_VAL;
    const nolda::SpectrumPoint* p = input.data();
    const double* above = smallestAbove.data();
    auto copyPoint = [&](const nolda::SpectrumPoint& point) {
        filled.push_back(point);
        if (point.signal < zeroLevel)
            filled.back().signal = 0.0f;
    };
    filled.reserve(2 * n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        copyPoint(p[i]);
        const double step = std::min(above[i + 1], cap);
        if (needsFilling(p[i + 1].mz - p[i].mz, step))
            fillGap(p[i].mz, p[i + 1].mz, step, filled);
    }
    copyPoint(p[n - 1]);
    return true;
}

}  // namespace centroiding
}  // namespace orvo
