// The MRM step of a Waters raw conversion: MRM chromatograms become one scan per kept chromatogram
// point in the MRM scan group, one chunk per transition.
#pragma once

#include "readers/waters/scan_rate_thinning.h"

#include <string>

namespace nolda {
class Acquisition;
class ScanGroup;
}  // namespace nolda

namespace orvo {

// Reads the MRM transitions of function 0 of the raw directory `path` into the acquisition's MRM
// transitions and its MRM scan group `group`: one chunk per transition (id k, type MRM,
// precursor and product m/z as min and max), then per transition k and kept chromatogram point one MS
// scan holding the single point (precursor m/z, signal), with chunk index k and the ids
// `nextScanId`, `nextScanId` + 1, … Points are thinned to the desired rate like scans.
//
// A failure ends the step, not the conversion: what was read stays, "ERROR" goes to the Qt message log
// and the reason is logged as a warning.
void readMrmChromatograms(const std::string& path, nolda::Acquisition& acquisition, nolda::ScanGroup& group,
                          const ScanRateReduction& reduction, int& nextScanId);

}  // namespace orvo
