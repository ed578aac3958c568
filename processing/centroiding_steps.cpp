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

// What the gap filling needs to know of the spacings, in one walk from the high-m/z end:
// smallestAbove[k] (k >= 1) is the smallest spacing at or above point k, the step at which the gap just
// below point k is filled (before the cap); the cap is the largest spacing, at most kSpacingCap.
// Also finds the lowest signal. False when the m/z values decrease.
bool measureSpacing(const nolda::Spectrum& input, std::vector<double>& smallestAbove, double& cap, float& minSignal)
{
    const std::size_t n = input.size();
    const nolda::SpectrumPoint* p = input.data();
    smallestAbove.resize(n);
    double running = HUGE_VAL;
    double largest = 0.0;
    float lowest = HUGE_VALF;
    bool decreasing = false;
    // NaN spacings and signals are passed over by every comparison below.
    for (std::size_t k = n - 1; k >= 1; --k) {
        const double spacing = p[k].mz - p[k - 1].mz;
        decreasing = decreasing || spacing < 0.0;
        if (spacing < running)
            running = spacing;
        smallestAbove[k] = running;
        if (spacing > largest)
            largest = spacing;
        if (p[k].signal < lowest)
            lowest = p[k].signal;
    }
    if (decreasing)
        return false;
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
        filled.push_back({position, 0.0f, false});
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
    auto copyPoint = [&](const nolda::SpectrumPoint& point) {
        filled.push_back(point);
        if (point.signal < zeroLevel)
            filled.back().signal = 0.0f;
    };
    filled.reserve(2 * n);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        copyPoint(p[i]);
        const double step = std::min(smallestAbove[i + 1], cap);
        if (needsFilling(p[i + 1].mz - p[i].mz, step))
            fillGap(p[i].mz, p[i + 1].mz, step, filled);
    }
    copyPoint(p[n - 1]);
    return true;
}

}  // namespace centroiding
}  // namespace orvo
