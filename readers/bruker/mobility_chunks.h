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

// chunkIndexOf for many values against the same chunks: a frame's scans would each walk up to their
// own chunk, which costs the square of the scan count per frame. Where the upper ends strictly ascend
// or descend, spaced far enough apart that the distances compare as their exact values do, the walk
// stops just past where the value lies among the ends, and a binary search finds that place; other
// chunks (and non-finite values) are walked as before. Holds a reference to `chunks`.
class MobilityChunkLocator {
public:
    explicit MobilityChunkLocator(const std::vector<nolda::ScanGroupChunk>& chunks);
    int32_t operator()(double k0) const;

private:
    const std::vector<nolda::ScanGroupChunk>& chunks_;
    int direction_ = 0;       // +1 ends ascend, -1 they descend, 0 neither (or too close): walk
    double smallestGap_ = 0;  // between neighbouring ends
    double largestEnd_ = 0;   // largest magnitude of an end
};

}  // namespace orvo
