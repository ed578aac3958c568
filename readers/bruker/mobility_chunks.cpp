#include "readers/bruker/mobility_chunks.h"

#include "model/enumerations.h"

#include <algorithm>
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

MobilityChunkLocator::MobilityChunkLocator(const std::vector<nolda::ScanGroupChunk>& chunks) : chunks_(chunks)
{
    if (chunks.size() < 2)
        return;
    const int direction = chunks[1].max() > chunks[0].max() ? 1 : -1;
    double smallestGap = HUGE_VAL;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (!std::isfinite(chunks[i].max()))
            return;
        if (i > 0) {
            const double gap = direction * (chunks[i].max() - chunks[i - 1].max());
            if (!(gap > 0.0))
                return;
            smallestGap = std::min(smallestGap, gap);
        }
    }
    direction_ = direction;
    smallestGap_ = smallestGap;
    largestEnd_ = std::max(std::fabs(chunks.front().max()), std::fabs(chunks.back().max()));
}

int32_t MobilityChunkLocator::operator()(double k0) const
{
    if (direction_ == 0 || !std::isfinite(k0))
        return chunkIndexOf(chunks_, k0);
    // Each distance is rounded by at most half a unit in the last place of the largest distance. With
    // neighbouring ends more than two such units apart, distances on one side of k0 keep their strict
    // order after rounding, so the walk goes on exactly while it approaches k0; four units leave room
    // for the rounding of the gaps themselves.
    const double largestDistance = 2.0 * std::max(largestEnd_, std::fabs(k0));
    const double unit = std::nextafter(largestDistance, HUGE_VAL) - largestDistance;
    if (!(smallestGap_ > 4.0 * unit))
        return chunkIndexOf(chunks_, k0);

    // The first end past k0 in the direction of the walk; the ends before it approach k0.
    const auto past = std::partition_point(chunks_.begin(), chunks_.end(), [&](const nolda::ScanGroupChunk& chunk) {
        return direction_ > 0 ? chunk.max() <= k0 : chunk.max() >= k0;
    });
    const std::size_t b = static_cast<std::size_t>(past - chunks_.begin());
    if (b == 0)
        return chunks_.front().id();
    if (b == chunks_.size())
        return chunks_.back().id();
    // The walk takes the first end past k0 only if it is nearer than the last one before it.
    const bool nearer = std::fabs(chunks_[b].max() - k0) < std::fabs(chunks_[b - 1].max() - k0);
    return chunks_[nearer ? b : b - 1].id();
}

}  // namespace orvo
