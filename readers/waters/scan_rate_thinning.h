// Thinning of a MassLynx function's scans to a desired scan rate, shared by the Waters readers.
#pragma once

namespace orvo {

// The desired scan rate: `base` scans per minute, plus `logCoefficient` per unit of ln(duration).
// A base of 0 or less switches thinning off.
struct ScanRateReduction {
    double base = 0.0;
    double logCoefficient = 0.0;
};

// Every how many of `scanCount` scans spread over `duration` minutes one is kept, so that the function
// comes down to the desired rate: round(scanCount / duration / rate), halves away from zero. 0 keeps
// every scan: with thinning off, with fewer than two scans, and whenever that ratio is not a finite
// positive number (an empty time range, a desired rate of 0 or below, which the automatic rate reaches
// for runs longer than about 83 minutes).
int thinningStep(int scanCount, double duration, const ScanRateReduction& reduction);

}  // namespace orvo
