/*
 * Builds the scan references of an ion-mobility function before any scan is read. Each scan gets
 * either a kept reference with its 1-based numbers and retention time, or a skipped placeholder,
 * so every scan still holds one slot in order. The thinning step comes from the scan count over
 * the span between the first and last retention times.
 */
#include "readers/waters/drift_scan_index.h"

#include "readers/waters/masslynx_raw_info.h"

#include <algorithm>

namespace orvo {

namespace {

int driftThinningStep(MassLynxRawInfo& info, int function, int scanCount, const ScanRateReduction& reduction)
{
    // The retention times are only asked for when there is something to thin.
    if (scanCount <= 1 || !(reduction.base > 0.0))
        return 0;
    // The first time is widened to double before subtracting, so the difference is taken in double
    // precision.
    const double duration = double(info.getRetentionTime(function, scanCount - 1)) - info.getRetentionTime(function, 0);
    return thinningStep(scanCount, duration, reduction);
}

}  // namespace

void indexDriftFunction(MassLynxRawInfo& info, int function, const ScanRateReduction& reduction,
                        std::vector<ScanRef>& refs, const std::function<void()>& step)
{
    const int scanCount = info.getScanCount(function);
    const int keepEvery = driftThinningStep(info, function, scanCount, reduction);
    refs.reserve(refs.size() + std::size_t(std::max(scanCount, 0)));
    for (int scan = 0; scan < scanCount; ++scan) {
        // A step of 0 keeps every scan; with a step of 3, scans 0, 3, 6, … are kept and the others
        // become placeholders.
        if (keepEvery != 0 && scan % keepEvery != 0) {
            refs.push_back(ScanRef::skippedRef());
        } else {
            ScanRef ref;
            ref.function = function + 1;
            ref.scan = scan + 1;
            ref.msLevel = 1;
            ref.retentionTime = info.getRetentionTime(function, scan);
            refs.push_back(ref);
        }
        step();
    }
}

}  // namespace orvo
