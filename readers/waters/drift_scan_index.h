// The index of an ion-mobility function's scans, built before any scan is read.
#pragma once

#include "readers/waters/scan_rate_thinning.h"
#include "readers/waters/scan_ref.h"

#include <functional>
#include <vector>

namespace orvo {

class MassLynxRawInfo;

// Appends to `refs` one reference per scan of `function` (0-based), MS level 1, thinned to the desired
// rate: the duration is taken from the first and last scans' retention times, and thinning keeps
// scans 1, 1 + s, 1 + 2s, … `step` is called after each reference.
void indexDriftFunction(MassLynxRawInfo& info, int function, const ScanRateReduction& reduction,
                        std::vector<ScanRef>& refs, const std::function<void()>& step);

}  // namespace orvo
