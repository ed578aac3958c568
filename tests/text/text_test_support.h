// Helpers shared by the text reader tests: what a reader produced, as plain pairs that compare and
// print in a failure message.
#pragma once

#include "model/spectrum.h"
#include "model/trace.h"

#include <utility>
#include <vector>

namespace texttest {

// (m/z, signal) of a spectrum, or (time, value) of a trace, in their order.
using Points = std::vector<std::pair<double, float>>;

inline Points pointsOf(const nolda::Spectrum& spectrum)
{
    Points points;
    for (const nolda::SpectrumPoint& point : spectrum)
        points.emplace_back(point.mz, point.signal);
    return points;
}

inline Points pointsOf(const nolda::Trace& trace)
{
    return Points(trace.points().begin(), trace.points().end());
}

}  // namespace texttest
