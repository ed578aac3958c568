// The index of a MassLynx raw directory's scans, built before any scan is read.
#pragma once

#include "readers/waters/scan_rate_thinning.h"
#include "readers/waters/scan_ref.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace orvo {

class MassLynxRawInfo;

// Per function (0-based), its scans in acquisition order.
using ScanIndex = std::map<int, std::vector<ScanRef>>;

// Indexes the mass-spectrum functions ("TOF MS", "TOFD", "MRM") of the acquisition `info` describes,
// whose type texts are `types`, into `index`, logging what each function is; other types are left out
// ("DAD" silently, anything else with a message). Scans are thinned to the desired rate, except in
// "TOFD" functions, whose MS/MS scans are all kept; thinning keeps scans 1, 1 + s, 1 + 2s, …
// `step` is called after each reference.
void indexMassSpectrumFunctions(MassLynxRawInfo& info, const std::vector<std::string>& types,
                                const ScanRateReduction& reduction, ScanIndex& index,
                                const std::function<void()>& step);

}  // namespace orvo
