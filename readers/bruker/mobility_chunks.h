// Mobility slices of a timsTOF frame as scan-group chunks, and the chunk a mobility value falls in.
#pragma once

#include "model/scan_group_chunk.h"

#include <cstdint>
#include <vector>

namespace orvo {

// One IM chunk per scan k: id k + 1, from the K0 of scan k − 1 (0 for the first) to the K0 of scan k.
std::vector<nolda::ScanGroupChunk> mobilityChunks(const std::vector<double>& k0);

// The id of the chunk whose upper end is nearest to `k0`, walking the chunks in order and stopping at
// the first one that is not nearer than the best so far (the ends ascend with the scans). 0 when there
// are no chunks.
int32_t chunkIndexOf(const std::vector<nolda::ScanGroupChunk>& chunks, double k0);

}  // namespace orvo
