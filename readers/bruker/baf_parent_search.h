// Where a BAF MS/MS spectrum hangs: the scan that produced its precursor, found among the scans made so
// far by MS level, polarity and the chain of precursor masses.
#pragma once

#include <cstdint>
#include <vector>

namespace nolda {
class ScanBase;
}

namespace orvo {

// The parent of a new scan of MS level `msLevel` and `polarity` whose precursor steps are `precursors`
// (one m/z per level above 1, outermost first) with collision energies `energies`, searched in
// `createdScans` (creation order) from the newest back:
//
// - an MS scan (level below 2) of the same polarity is the parent;
// - a scan of level msLevel − 1 and the same polarity is the parent when its own chain of precursors
//   matches the steps (m/z within 0.005, energy within 0.5) down to an MS/MS scan of level 2;
//   a candidate whose chain breaks is passed over, and a chain that reaches a scan that is no MS/MS
//   scan ends the search;
// - every other scan is passed over.
//
// Level 1 scans have no parent (null); null also when no scan fits. A level that is not one more
// than the number of steps throws Abort "Inconsistent position and collision list: %1 %2".
nolda::ScanBase* findBafParent(const std::vector<nolda::ScanBase*>& createdScans, int32_t msLevel, int32_t polarity,
                               const std::vector<double>& precursors, const std::vector<double>& energies);

}  // namespace orvo
