// The chunks of an ion-mobility function's scan group, one per drift bin, with the table of
// collisional cross sections the library computes for each.
#pragma once

#include "model/scan_group.h"

#include <cstdint>
#include <vector>

namespace orvo {

class MassLynxRawInfo;

// The number of m/z steps over a function's mass range, and the charges, of each drift bin's table.
constexpr int kCcsMzSteps = 1000;
constexpr int kCcsHighestCharge = 9;

// SONAR when the first value of scan item 481 in the first scan of function 0 is exactly "1", IM
// otherwise (also when the item is not recorded).
int32_t driftChunkType(MassLynxRawInfo& info);

struct DriftChunks {
    std::vector<nolda::ScanGroupChunk> chunks;
    nolda::ChunkCcsMap ccs;
};

// For each drift bin i of `function` (0-based): the chunk i + 1 of `type` at the bin's drift time, and
// under chunk i + 1, per charge 1 … 9, the cross section at m/z lo, lo + w, lo + 2w, … below hi, where
// (lo, hi) is the function's first mass range and w = (hi − lo) / 1000.
DriftChunks driftChunks(MassLynxRawInfo& info, int function, int driftCount, int32_t type);

}  // namespace orvo
