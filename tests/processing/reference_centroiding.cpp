// A copy of the centroiding before it was made faster (only renamed into its own namespace, the map
// output left out, and the smoother written as a function), used by the equality test.
#include "reference_centroiding.h"

#include "diag/log.h"
#include "processing/peak_centroid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace reference {

namespace steps {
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
    // With equal m/z values further up the spacing is 0: there is no step to fill with, and the loop
    // below would never end.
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
    std::vector<double> interval;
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
    std::vector<uint64_t> keys;
    std::vector<uint64_t> scratch;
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

}  // namespace steps

namespace peaks {

using orvo::PeakCentroidResult;

namespace {

struct Point2 {
    double x = 0.0;
    double y = 0.0;
};

// Denominators smaller than the smallest normal float mean the segments are parallel.
constexpr double kParallelLimit = 1.18e-38;

// Crossing of segments p1p2 and p3p4; false when they are parallel or do not meet within both.
bool segmentCrossing(Point2 p1, Point2 p2, Point2 p3, Point2 p4, Point2& crossing)
{
    const double denominator = (p4.x - p3.x) * (p2.y - p1.y) - (p4.y - p3.y) * (p2.x - p1.x);
    if (std::fabs(denominator) < kParallelLimit)
        return false;
    // p1 + t (p2 - p1) = p3 + u (p4 - p3)
    const double t = ((p4.x - p3.x) * (p3.y - p1.y) - (p4.y - p3.y) * (p3.x - p1.x)) / denominator;
    const double u = ((p2.x - p1.x) * (p3.y - p1.y) - (p2.y - p1.y) * (p3.x - p1.x)) / denominator;
    if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0))
        return false;
    crossing = {p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y)};
    return true;
}

std::size_t apexIndex(const nolda::SpectrumPoint* points, std::size_t count)
{
    std::size_t apex = 0;
    for (std::size_t i = 1; i < count; ++i)
        if (points[i].signal > points[apex].signal)
            apex = i;
    return apex;
}

PeakCentroidResult symmetricCentroid(const nolda::SpectrumPoint* points, std::size_t count, double levelPercent)
{
    const std::size_t apex = apexIndex(points, count);
    const double level = points[apex].signal * levelPercent / 100.0;
    double weight = points[apex].signal;
    double moment = points[apex].signal * points[apex].mz;
    bool saturated = points[apex].saturated;
    for (std::size_t k = 1; k < count / 2; ++k) {
        // Pairs are taken only while both sides lie inside the peak.
        if (k > apex || apex + k >= count)
            break;
        const nolda::SpectrumPoint& left = points[apex - k];
        const nolda::SpectrumPoint& right = points[apex + k];
        if (left.signal <= level || right.signal <= level)
            break;
        weight += static_cast<double>(left.signal) + static_cast<double>(right.signal);
        moment += left.signal * left.mz + right.signal * right.mz;
        saturated = saturated || left.saturated || right.saturated;
    }
    PeakCentroidResult result;
    result.mz = weight != 0.0 ? moment / weight : 0.0;
    result.saturated = saturated;
    return result;
}

// One end of the area between the level crossings: the point where it starts and the first profile
// point (index) inside it, walking away from this end.
struct Bound {
    bool found = false;
    Point2 at;
    std::size_t inner = 0;
};

PeakCentroidResult interpolatedCentroid(const nolda::SpectrumPoint* points, std::size_t count, double levelPercent)
{
    auto y = [points](std::size_t i) { return std::max(0.0, static_cast<double>(points[i].signal)); };
    auto at = [points, &y](std::size_t i) { return Point2{points[i].mz, y(i)}; };

    PeakCentroidResult result;
    if (count == 1) {
        result.mz = points[0].mz;
        result.saturated = points[0].saturated;
        return result;
    }
    std::size_t apex = 0;
    for (std::size_t i = 1; i < count; ++i)
        if (y(i) > y(apex))
            apex = i;
    const double level = y(apex) * levelPercent / 100.0;
    const Point2 levelStart{points[0].mz - 1.0, level};
    const Point2 levelEnd{points[count - 1].mz + 1.0, level};

    Bound left;
    if (apex == 0) {
        left = {true, at(0), 1};
    } else {
        left = {true, at(0), 1};  // no bracketing pair: the profile starts above the level
        for (std::size_t d = apex; d >= 1; --d) {
            if (!(y(d) >= level && level >= y(d - 1)))
                continue;
            Point2 crossing;
            if (segmentCrossing(at(d), at(d - 1), levelStart, levelEnd, crossing))
                left = {true, crossing, d};
            else if (d != 1)
                left.found = false;
            break;
        }
    }

    Bound right;  // index `inner` is the last profile point inside, walking from the left
    if (apex == count - 1) {
        right = {true, at(count - 1), count - 2};
    } else {
        for (std::size_t k = apex + 1; k < count; ++k) {
            if (!(y(k - 1) >= level && level >= y(k)))
                continue;
            Point2 crossing;
            if (segmentCrossing(at(k - 1), at(k), levelStart, levelEnd, crossing))
                right = {true, crossing, k - 1};
            else if (k == count - 1)
                right = {true, at(count - 1), count - 2};
            break;
        }
    }
    if (!left.found || !right.found)
        return result;

    bool saturated = points[apex].saturated;
    double area = 0.0;
    double moment = 0.0;
    Point2 previous = left.at;
    auto addSegment = [&](Point2 next) {
        const double a = (previous.y + next.y) / 2.0 * (next.x - previous.x);
        area += a;
        moment += (previous.x + next.x) / 2.0 * a;
        previous = next;
    };
    for (std::size_t i = left.inner; i <= right.inner && i < count; ++i) {
        addSegment(at(i));
        saturated = saturated || points[i].saturated;
    }
    addSegment(right.at);
    result.saturated = saturated;
    // A peak whose points all share one m/z has no area; its m/z is that of its apex.
    result.mz = area > 0.0 ? moment / area : points[apex].mz;
    return result;
}

}  // namespace

PeakCentroidResult peakCentroid(const nolda::SpectrumPoint* points, std::size_t count, bool interpolatedBounds,
                                double levelPercent)
{
    if (count == 0)
        return {};
    return interpolatedBounds ? interpolatedCentroid(points, count, levelPercent)
                              : symmetricCentroid(points, count, levelPercent);
}

}  // namespace peaks

// VecSDASmoother::smooth as it was.
void smooth(std::vector<float>& values, unsigned width)
{
    const double k = width + 1.0;
    const std::size_t last = 3 * (width + 1) - 2;
    std::vector<double> w(last + 1);
    std::vector<double> totals(last + 1);
    for (std::size_t j = 0; j <= last; ++j)
        w[j] = std::exp(-static_cast<double>(j * j) / (k * k));
    totals[0] = w[0];
    for (std::size_t j = 1; j <= last; ++j)
        totals[j] = totals[j - 1] + 2.0 * w[j];
    const std::size_t n = values.size();
    const std::size_t reach = 3 * width;
    std::vector<float> smoothed(n);
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t span = reach;
        if (span > i)
            span = i;
        if (span > n - 1 - i)
            span = n - 1 - i;
        double sum = values[i] * w[0];
        for (std::size_t j = 1; j <= span; ++j)
            sum += static_cast<float>(values[i - j] + values[i + j]) * w[j];
        smoothed[i] = static_cast<float>(sum / totals[span]);
    }
    values.swap(smoothed);
}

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
    std::vector<float> smoothed;
    std::vector<uint32_t> order;
    std::vector<char> used;
};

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
    if (!steps::fillProfileGaps(input, work.filled)) {
        orvo::log(kelt::log::ERROR, "Unable to perform centroiding: Peaks not sorted by m/z");
        return false;
    }
    const std::vector<nolda::SpectrumPoint>& filled = work.filled;
    steps::orderPeakCandidates(filled, work.order);

    std::vector<float>& s = work.smoothed;
    s.resize(filled.size());
    for (std::size_t i = 0; i < filled.size(); ++i)
        s[i] = filled[i].signal;
    smooth(s, 1);

    work.used.assign(filled.size(), 0);
    for (const uint32_t h : work.order) {
        if (work.used[h])
            continue;
        std::size_t low = 0;
        std::size_t high = 0;
        peakRange(h, s, work.used, low, high);
        const peaks::PeakCentroidResult peak =
            peaks::peakCentroid(filled.data() + low, high - low + 1, interpolatedBounds, levelPercent);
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

void centroid(const nolda::Spectrum& input, nolda::Spectrum& output, bool smoothedHeight, bool interpolatedBounds,
              double levelPercent)
{
    output.clear();
    thread_local Workspace work;
    if (findPeaks(input, smoothedHeight, interpolatedBounds, levelPercent, work))
        storePeaks(work.peaks, output.mutablePoints());
}

}  // namespace reference
