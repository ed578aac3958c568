// The m/z windows of wide-window (data-independent) MS/MS scans: per scan group, one chunk per distinct
// isolation window, numbered from 1 in order of appearance.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace nolda {
class Acquisition;
class ScanGroup;
}  // namespace nolda

namespace orvo {

// The isolation window of a scan isolating `precursors` with `offset` on each side: from the lowest
// precursor − offset to the highest + offset. A scan without a precursor list isolates `precursorMz`.
std::pair<double, double> isolationWindow(const std::vector<double>& precursors, double offset, double precursorMz);

class WindowChunks {
public:
    void clear() { windows_.clear(); }
    // The chunk index of `window` in `group`: the chunk whose ends both lie within 0.0001 of the
    // window's, or a new chunk after the highest index.
    int32_t chunkIndexOf(const nolda::ScanGroup* group, const std::pair<double, double>& window);
    // Appends every group's windows to its chunks (type MZ) in index order.
    void appendTo(nolda::Acquisition& acquisition) const;

private:
    std::map<const nolda::ScanGroup*, std::map<int32_t, std::pair<double, double>>> windows_;
};

}  // namespace orvo
