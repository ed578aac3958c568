/*
 * Assigns scan group types by position after an ion-mobility MSe conversion.
 */
#include "readers/waters/waters_ims_sdk_mse_raw_converter.h"

#include "model/acquisition.h"

#include <array>

namespace orvo {

WatersIMSDKMSeRawConverter::WatersIMSDKMSeRawConverter(QObject* parent) : WatersIMSDKConverter(parent) {}

void WatersIMSDKMSeRawConverter::typeScanGroups(nolda::Acquisition& acquisition) const
{
    constexpr std::array<int32_t, 3> typesByPosition{nolda::ScanGroupType::ChunkImLowEnergyMS,
                                                     nolda::ScanGroupType::ChunkImHighEnergyMS,
                                                     nolda::ScanGroupType::LockMass};
    std::size_t position = 0;
    for (nolda::ScanGroup& group : acquisition.scanGroups()) {
        // A group past the third, such as a fourth function's group, gets Unknown. With fewer than
        // three groups, the later entries go unused.
        group.setType(position < typesByPosition.size() ? typesByPosition[position] : nolda::ScanGroupType::Unknown);
        ++position;
    }
}

}  // namespace orvo
