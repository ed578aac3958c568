/*
 * Cuts a holder's flat mass and intensity arrays into per-scan views without copying. scanPoints
 * sums the earlier scan sizes and hands the start to scanPointsFrom, which clips the view. For
 * example, with scanSizes {3, 4, 5} and 10 points, scan 2 starts at 7 and gets min(5, 10 − 7) = 3
 * points.
 */
#include "readers/waters/protobuf/spectrum_data.h"

#include <algorithm>

namespace orvo {

ScanPoints scanPoints(const SpectrumData& holder, int k)
{
    std::size_t first = 0;
    // For a k beyond the size list, only the existing sizes are summed; scanPointsFrom then
    // returns an empty view for it.
    for (int i = 0; i < k && i < int(holder.scanSizes.size()); ++i)
        first += std::size_t(std::max(holder.scanSizes[i], 0));
    return scanPointsFrom(holder, k, first);
}

ScanPoints scanPointsFrom(const SpectrumData& holder, int k, std::size_t first)
{
    if (k < 0 || k >= int(holder.scanSizes.size()))
        return {};
    // The shorter of the two arrays bounds the view, so both pointers stay inside their arrays
    // even when the lengths differ.
    const std::size_t available = std::min(holder.masses.size(), holder.intensities.size());
    if (first >= available)
        return {};
    const std::size_t size = std::min(std::size_t(std::max(holder.scanSizes[k], 0)), available - first);
    return ScanPoints{holder.masses.data() + first, holder.intensities.data() + first, size};
}

}  // namespace orvo
