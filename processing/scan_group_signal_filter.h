// The intensity filter the Waters and UNIFI readers apply to each scan group once its scans are read.
#pragma once

#include "processing/ms_auto_filterer.h"

#include <cstdint>
#include <map>
#include <vector>

namespace nolda {
class ScanGroup;
}

namespace orvo {

class ScanGroupSignalFilter {
public:
    // Values of the filter mode; any other value filters with the fixed threshold.
    static constexpr int32_t AutomaticThreshold = 2;

    void setThreshold(double threshold) { threshold_ = threshold; }
    void setMode(int32_t mode) { mode_ = mode; }
    // Fixed thresholds for some scan groups, by group id.
    void setGroupThresholds(const std::map<int32_t, double>& thresholds) { groupThresholds_ = thresholds; }

    // Chooses the group's threshold (computed from the group in automatic mode; otherwise the group's
    // own threshold when it has one, else the run's), records it and drops the points at or below it
    // from every top-level scan of the group (MS/MS children are left alone).
    //
    // A group without a threshold of its own gets the run's threshold, not the one used for the group
    // before it: "-f FUNC:5000" asks for 5000 in function 1 only.
    void apply(nolda::ScanGroup& group);

    // The threshold used for each filtered group, in order.
    const std::vector<double>& thresholds() const { return thresholds_; }
    void clearThresholds() { thresholds_.clear(); }

private:
    MSAutoFilterer filter_;
    int32_t mode_ = 0;
    double threshold_ = 0.0;
    std::map<int32_t, double> groupThresholds_;
    std::vector<double> thresholds_;
};

}  // namespace orvo
