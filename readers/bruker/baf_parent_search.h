// Where a BAF MS/MS spectrum hangs: the scan that produced its precursor, found among the scans made so
// far by MS level, polarity and the chain of precursor masses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace nolda {
class ScanBase;
}

namespace orvo {

// The scans of one conversion in creation order, and the parent search over them.
class BafParentSearch {
public:
    void clear();
    // Records the scan made last.
    void add(nolda::ScanBase* scan);

    // The parent of a new scan of MS level `msLevel` and `polarity` whose precursor steps are `precursors`
    // (one m/z per level above 1, outermost first) with collision energies `energies`, searched from the
    // newest scan back:
    //
    // - an MS scan (level below 2) of the same polarity is the parent;
    // - a scan of level msLevel − 1 and the same polarity is the parent when its own chain of precursors
    //   matches the steps (m/z within 0.005, energy within 0.5) down to an MS/MS scan of level 2; a
    //   candidate whose chain breaks is passed over, and a chain that reaches a scan that is no MS/MS
    //   scan ends the search;
    // - every other scan is passed over.
    //
    // Level 1 scans have no parent (null); null also when no scan fits. A level that is not one more
    // than the number of steps throws Abort "Inconsistent position and collision list: %1 %2".
    nolda::ScanBase* parentOf(int32_t msLevel, int32_t polarity, const std::vector<double>& precursors,
                              const std::vector<double>& energies) const;

private:
    std::vector<nolda::ScanBase*> scans_;
    // Where in scans_ the newest MS scan of each polarity is. Every walk ends there, so an MS/MS scan
    // costs no more than the scans since that MS scan, and none at level 2 (an acquisition of MS/MS
    // spectra only would otherwise cost a walk over every earlier scan per spectrum).
    std::map<int32_t, std::size_t> newestMsScan_;
};

}  // namespace orvo
