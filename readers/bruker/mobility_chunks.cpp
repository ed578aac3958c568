#include "readers/bruker/mobility_chunks.h"

#include "model/enumerations.h"

#include <cmath>

namespace orvo {

std::vector<nolda::ScanGroupChunk> mobilityChunks(const std::vector<double>& k0)
{
    std::vector<nolda::ScanGroupChunk> chunks;
    chunks.reserve(k0.size());
    for (std::size_t k = 0; k < k0.size(); ++k)
        chunks.emplace_back(int32_t(k + 1), nolda::ChunkType::IM, k == 0 ? 0.0 : k0[k - 1], k0[k]);
    return chunks;
}

int32_t chunkIndexOf(const std::vector<nolda::ScanGroupChunk>& chunks, double k0)
{
    if (chunks.empty())
        return 0;
    int32_t best = chunks.front().id();
    double bestDistance = std::fabs(chunks.front().max() - k0);
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        const double distance = std::fabs(chunks[i].max() - k0);
        if (!(distance < bestDistance))
            break;
        best = chunks[i].id();
        bestDistance = distance;
    }
    return best;
}

}  // namespace orvo
