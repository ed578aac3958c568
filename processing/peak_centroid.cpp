#include "processing/peak_centroid.h"

#include "processing/largest_signal.h"

#include <algorithm>
#include <cmath>

namespace orvo {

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

// The first point of the largest signal; the first point when its signal is NaN (no other signal
// compares larger then).
std::size_t apexIndex(const nolda::SpectrumPoint* points, std::size_t count)
{
    const float largest = largestSignal(count, [points](std::size_t i) { return points[i].signal; });
    if (std::isnan(largest))
        return 0;
    std::size_t apex = 0;
    while (points[apex].signal != largest)
        ++apex;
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
    double apexY = y(0);
    for (std::size_t i = 1; i < count; ++i) {
        const double yi = y(i);
        if (yi > apexY) {
            apex = i;
            apexY = yi;
        }
    }
    const double level = apexY * levelPercent / 100.0;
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

}  // namespace orvo
