// The common filter step of a conversion: per scan group it picks the intensity threshold, thins the
// full scans to the requested scan rate and filters the spectra kept, then thins the UV scans in the
// same proportion.
#pragma once

#include "processing/ms_auto_filterer.h"

#include <cstdint>
#include <vector>

namespace nolda {
class Acquisition;
class ScanGroup;
}  // namespace nolda

namespace orvo {

class AcquisitionFilter {
public:
    // Values of method.
    static constexpr int32_t FixedThreshold = 1;
    static constexpr int32_t AutomaticThreshold = 2;

    // `scanRateBase` in scans per minute (0: no thinning); the rate asked for a group lasting d minutes
    // is scanRateBase + scanRateLogCoefficient × ln(d).
    AcquisitionFilter(double threshold, double scanRateBase, double scanRateLogCoefficient);

    int32_t method() const { return method_; }
    void setMethod(int32_t method) { method_ = method; }

    void apply(nolda::Acquisition& acquisition);

    // The threshold used for each scan group, in order.
    std::vector<double> thresholds() const { return thresholds_; }
    // Scans removed / scans counted over all groups; NaN when there were no scans.
    double discardedFraction() const { return discardedFraction_; }

    // Every how many scans one is kept when thinning `group` (0: keep all). Groups of chunked m/z
    // acquisitions are never thinned, nor is a group whose asked rate is 0 or below.
    uint64_t thinningStep(const nolda::ScanGroup& group) const;

private:
    // Removes the thinned-out scans (keeping every parent of MS/MS scans) and filters the spectra of
    // the others; returns how many were removed.
    uint64_t thinAndFilter(nolda::ScanGroup& group, uint64_t step);
    void thinUVScans(nolda::Acquisition& acquisition) const;

    MSAutoFilterer signalFilter_;
    double scanRateBase_;
    double scanRateLogCoefficient_;
    int32_t method_ = FixedThreshold;
    double discardedFraction_ = 0.0;
    std::vector<double> thresholds_;
};

}  // namespace orvo
