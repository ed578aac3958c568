#include "readers/waters/scan_rate_thinning.h"

#include "processing/numeric_functions.h"

#include <cmath>
#include <limits>

namespace orvo {

int thinningStep(int scanCount, double duration, const ScanRateReduction& reduction)
{
    if (scanCount <= 1 || !(reduction.base > 0.0))
        return 0;
    double rate = reduction.base;
    if (reduction.logCoefficient != 0.0)
        rate += reduction.logCoefficient * std::log(duration);
    const double ratio = double(scanCount) / duration / rate;
    if (!std::isfinite(ratio) || !(ratio > 0.0))
        return 0;
    // A step beyond the scan count keeps only the first scan, as the largest int does.
    const double rounded = nearestInteger(ratio);
    return rounded >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(rounded);
}

}  // namespace orvo
