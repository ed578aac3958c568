#include "processing/numeric_functions.h"

#include <cmath>
#include <cstdint>

namespace orvo {

double nearestInteger(double x)
{
    return x > 0.0 ? std::floor(x + 0.5) : std::ceil(x - 0.5);
}

double percentileOf(const std::vector<double>& sorted, unsigned p)
{
    if (p > 100 || sorted.empty())
        return 0.0;
    const uint64_t scaled = static_cast<uint64_t>(p) * sorted.size();
    const std::size_t i = static_cast<std::size_t>(scaled / 100);
    if (scaled % 100 != 0)
        return sorted[i];
    // The ends have no neighbour on one side: p = 0 gives the first value, p = 100 the last.
    if (i == 0)
        return sorted.front();
    if (i >= sorted.size())
        return sorted.back();
    return (sorted[i - 1] + sorted[i]) / 2.0;
}

double interpolateAt(double y1, double x1, double y2, double x2, double yTarget)
{
    if (std::fabs(y2 - y1) <= 1.18e-38)
        return 0.0;
    return x1 + (yTarget - y1) * (x2 - x1) / (y2 - y1);
}

}  // namespace orvo
