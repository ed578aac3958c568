// Where a new MS/MS scan hangs: the search of its parent along its precursor chain.
#pragma once

#include <cstdint>
#include <vector>

namespace nolda {
class ScanBase;
}

namespace orvo {

// The parent of a new MS/MS scan of MS level `level` and polarity `polarity` whose precursor chain is
// `precursors` / `energies` (one per generation, the first isolated from the MS scan), among the scans
// created so far (oldest first); null when it has none.
//
// Walking back from the newest scan, the newest MS scan of that polarity ends the search as the parent.
// Before it, a scan one level up of that polarity is the parent when its own ancestors were isolated at
// the chain's earlier precursors (within 0.005 m/z) and energies (within 0.5).
//
// Throws Abort when the chain does not fit the level ("Inconsistent position and collision list: L n")
// or the two lists differ in length ("Inconsistent collision energy and array size: e n").
nolda::ScanBase* findParentScan(const std::vector<nolda::ScanBase*>& createdScans, int level, int32_t polarity,
                                const std::vector<double>& precursors, const std::vector<double>& energies);

}  // namespace orvo
