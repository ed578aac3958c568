#include "readers/waters/drift_chunk_table.h"

#include "readers/waters/masslynx_raw_info.h"

#include <map>
#include <string>

namespace orvo {

namespace {

constexpr int kSonarEnabledItem = 481;

// The cross sections of one drift bin: per charge z = 1 … 9, m/z → cross section. One charge after the
// other, so that each charge's table lies together in memory for the export that walks it.
void addCrossSections(MassLynxRawInfo& info, float driftTime, float low, float high,
                      std::map<int32_t, std::map<double, double>>& byCharge)
{
    const float width = (high - low) / float(kCcsMzSteps);
    for (int z = 1; z <= kCcsHighestCharge; ++z) {
        std::map<double, double>& table = byCharge[z];
        // Each step from the range's start rather than by repeated addition: a range too narrow for
        // single precision then repeats an m/z instead of never reaching the end.
        for (int k = 0; k < kCcsMzSteps; ++k) {
            const float mz = low + float(k) * width;
            if (!(mz < high))
                break;
            table.insert_or_assign(table.end(), mz, info.getCollisionalCrossSection(driftTime, mz, z));
        }
    }
}

}  // namespace

int32_t driftChunkType(MassLynxRawInfo& info)
{
    const std::vector<std::string> values = info.getScanItems(0, 0, {kSonarEnabledItem});
    return !values.empty() && values.front() == "1" ? nolda::ChunkType::Sonar : nolda::ChunkType::IM;
}

DriftChunks driftChunks(MassLynxRawInfo& info, int function, int driftCount, int32_t type)
{
    const auto [low, high] = info.getAcquisitionMassRange(function, 0);
    DriftChunks result;
    result.chunks.reserve(std::size_t(driftCount));
    for (int bin = 0; bin < driftCount; ++bin) {
        const float driftTime = info.getDriftTime(function, bin);
        const uint32_t chunkIndex = uint32_t(bin) + 1;
        result.chunks.emplace_back(int32_t(chunkIndex), type, driftTime, driftTime);
        addCrossSections(info, driftTime, low, high, result.ccs[chunkIndex]);
    }
    return result;
}

}  // namespace orvo
