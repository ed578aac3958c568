/*
 * Derives a regular time grid from one or more MassLynx raw directories. addDirectory folds each
 * directory's mass-spectrum functions into shared bounds: earliest start, latest end and smallest
 * per-scan step. ddaTimeGrid copies only the finite bounds into the result, and times() expands
 * that result into grid points.
 */
#include "readers/waters/dda_time_grid.h"

#include "readers/waters/masslynx_function_types.h"
#include "readers/waters/masslynx_raw_info.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvo {

namespace {

// Added on both sides so that scans at the very first and last times still find a grid scan.
constexpr double kGridMargin = 1e-4;

struct GridBounds {
    // Starting the bounds at ±infinity lets the first function set each one through min/max; a
    // bound still infinite afterwards means no function contributed to it.
    double start = std::numeric_limits<double>::infinity();
    double end = -std::numeric_limits<double>::infinity();
    double step = std::numeric_limits<double>::infinity();
    bool withoutSurveyFunction = false;
};

void addDirectory(const std::string& path, GridBounds& bounds)
{
    MassLynxRawInfo info(path);
    const int functionCount = info.getFunctionCount();
    bool firstMassSpectrumFunction = true;
    for (int f = 0; f < functionCount; ++f) {
        const std::string type = info.getFunctionTypeString(info.getFunctionType(f));
        if (!isMassSpectrumFunction(type))
            continue;
        // Only a directory's first mass-spectrum function decides the flag, and once any directory
        // sets it, it stays set.
        if (firstMassSpectrumFunction && type == FunctionTypeText::Tofd)
            bounds.withoutSurveyFunction = true;
        firstMassSpectrumFunction = false;
        const auto [t0, t1] = info.getAcquisitionTimeRange(f);
        const int scanCount = info.getScanCount(f);
        bounds.start = std::min(bounds.start, double(t0));
        bounds.end = std::max(bounds.end, double(t1));
        // A function with no scans, or a zero or reversed time span, adds no step; a span of 0–30
        // with 600 scans gives 0.05.
        if (scanCount > 0 && t1 > t0)
            bounds.step = std::min(bounds.step, (double(t1) - double(t0)) / scanCount);
    }
}

}  // namespace

std::vector<double> DdaTimeGrid::times() const
{
    std::vector<double> grid;
    // A zero, negative, NaN or infinite step gives an empty grid.
    if (!(step > 0.0) || !std::isfinite(step))
        return grid;
    // With start 0, end 0.1 and step 0.05 the grid holds about −0.0001, 0.0499 and 0.0999.
    for (double t = start - kGridMargin; t < end + kGridMargin; t += step) {
        grid.push_back(t);
        if (t + step == t)
            break;  // a step lost in rounding would never reach the end either
    }
    return grid;
}

DdaTimeGrid ddaTimeGrid(const std::vector<std::string>& paths)
{
    GridBounds bounds;
    for (const std::string& path : paths)
        addDirectory(path, bounds);
    DdaTimeGrid grid;
    grid.withoutSurveyFunction = bounds.withoutSurveyFunction;
    // Start and end are copied only together, so the grid never gets one bound from a directory
    // and leaves the other at its default.
    if (std::isfinite(bounds.start) && std::isfinite(bounds.end)) {
        grid.start = bounds.start;
        grid.end = bounds.end;
    }
    if (std::isfinite(bounds.step))
        grid.step = bounds.step;
    return grid;
}

}  // namespace orvo
