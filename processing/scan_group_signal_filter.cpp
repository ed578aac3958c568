/*
 * Sets the shared filter's threshold for one scan group, either computed from the group or looked
 * up by group id, records it, then filters each scan's spectrum with it.
 */
#include "processing/scan_group_signal_filter.h"

#include "model/scan_group.h"

namespace orvo {

void ScanGroupSignalFilter::apply(nolda::ScanGroup& group)
{
    if (mode_ == AutomaticThreshold) {
        // Per-group and fixed thresholds are ignored in this mode.
        filter_.computeThreshold(group);
    } else {
        const auto own = groupThresholds_.find(group.id());
        filter_.setThreshold(own != groupThresholds_.end() ? own->second : threshold_);
    }
    thresholds_.push_back(filter_.threshold());
    for (const auto& scan : group.scans())
        filter_.filter(scan->spectrum());
}

}  // namespace orvo
