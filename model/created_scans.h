// The scans a reader has made so far in one conversion, oldest first, and where a new scan belongs among
// them: the MS scan a new MS scan may continue, and the scan that produced a new MS/MS scan's precursor.
// The Thermo and BAF readers hang their MS/MS scans by this one rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace nolda {

class ScanBase;

class CreatedScans {
public:
    void clear();
    // Records the newest scan; its MS level (massSpecPos) and polarity must be set.
    void add(ScanBase* scan);

    // The newest MS scan (level below 2) of `polarity`, or null.
    ScanBase* latestMSScan(int32_t polarity) const;

    // The parent of a new MS/MS scan of MS level `level` and polarity `polarity` whose precursor chain
    // is `precursors` / `energies` (one per generation, the first isolated from the MS scan); null when
    // it has none (and for level 1 or below).
    //
    // Walking back from the newest scan, the newest MS scan of that polarity ends the search as the
    // parent. Before it, a scan one level up of that polarity is the parent when its own ancestors were
    // isolated at the chain's earlier precursors (within 0.005 m/z) and energies (within 0.5); a
    // candidate whose chain differs is passed over, and one whose chain reaches a scan that is no MS/MS
    // scan ends the search without a parent.
    //
    // Throws orvo::Abort when the chain does not fit the level ("Inconsistent position and collision
    // list: L n") or the two lists differ in length ("Inconsistent collision energy and array size: e n").
    ScanBase* findParent(int level, int32_t polarity, const std::vector<double>& precursors,
                         const std::vector<double>& energies) const;

private:
    std::vector<ScanBase*> scans_;
    // Per polarity, the index in scans_ of its newest MS scan: a search never walks past it, so finding
    // the parent of an MS2 scan or the segment before an MS scan costs no walk at all, and an MS/MS scan
    // of a higher level no more than the scans since that MS scan.
    std::map<int32_t, std::size_t> latestMSScans_;
};

}  // namespace nolda
