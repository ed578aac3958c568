/*
 * Computes the isolation windows of wide-window MS/MS scans and numbers the distinct windows of
 * each scan group, then writes them into the groups as m/z chunks. chunkIndexOf is called once per
 * scan while scans are read, and appendTo runs after all of them, so each group's chunk list is
 * complete when it is added.
 */
#include "readers/thermo/window_chunks.h"

#include "model/acquisition.h"
#include "model/scan_group.h"

#include <algorithm>
#include <cmath>

namespace orvo {

namespace {

constexpr double kWindowTolerance = 0.0001;

bool sameEnd(double a, double b)
{
    return std::fabs(a - b) < kWindowTolerance;
}

}  // namespace

std::pair<double, double> isolationWindow(const std::vector<double>& precursors, double offset, double precursorMz)
{
    if (precursors.empty())
        return {precursorMz - offset, precursorMz + offset};
    // A single minmax pass needs no sorted list: precursors {500.2, 498.7, 501.0} with offset 1.5
    // give the window [497.2, 502.5].
    const auto [lowest, highest] = std::minmax_element(precursors.begin(), precursors.end());
    return {*lowest - offset, *highest + offset};
}

int32_t WindowChunks::chunkIndexOf(const nolda::ScanGroup* group, const std::pair<double, double>& window)
{
    // operator[] gives a group seen for the first time an empty chunk map.
    std::map<int32_t, std::pair<double, double>>& chunks = windows_[group];
    for (const auto& [index, chunk] : chunks) {
        if (sameEnd(chunk.first, window.first) && sameEnd(chunk.second, window.second))
            return index;
    }
    // A new window takes the highest index plus one, so the first window of a group gets 1.
    const int32_t index = chunks.empty() ? 1 : chunks.rbegin()->first + 1;
    chunks.emplace(index, window);
    return index;
}

void WindowChunks::appendTo(nolda::Acquisition& acquisition) const
{
    for (nolda::ScanGroup& group : acquisition.scanGroups()) {
        // Groups are matched by address, so these must be the same group objects that were passed
        // to chunkIndexOf, still at the same addresses.
        const auto found = windows_.find(&group);
        if (found == windows_.end())
            continue;
        for (const auto& [index, window] : found->second)
            group.addChunk(nolda::ScanGroupChunk(index, nolda::ChunkType::MZ, window.first, window.second));
    }
}

}  // namespace orvo
