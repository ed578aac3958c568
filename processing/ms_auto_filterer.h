// A threshold filter whose threshold is computed from the intensities of a whole scan group.
#pragma once

#include "processing/ms_signal_thresh_filterer.h"

#include <cstdint>

namespace nolda {
class ScanGroup;
}

namespace orvo {

class MSAutoFilterer : public MSSignalThreshFilterer {
public:
    explicit MSAutoFilterer(double threshold = 0.0, uint32_t percentile = 65, double slopeLimit = 5.0)
        : MSSignalThreshFilterer(threshold), percentile_(percentile), slopeLimit_(slopeLimit)
    {
    }

    uint32_t percentile() const { return percentile_; }
    void setPercentile(uint32_t percentile) { percentile_ = percentile; }
    double slopeLimit() const { return slopeLimit_; }  // percentage points per histogram bin
    void setSlopeLimit(double slopeLimit) { slopeLimit_ = slopeLimit; }

    // Sets the threshold from the group's top-level scans (MS/MS children are not looked at): the
    // intensity at which the histogram of every 100th point's signal stops falling faster than the
    // slope limit. 0 (keep everything) when the group has no points or the histogram never does.
    void computeThreshold(const nolda::ScanGroup& group);

private:
    uint32_t percentile_;
    double slopeLimit_;
};

}  // namespace orvo
