/*
 * Gives each (activation, energy) pair of an MSE conversion its own MS/MS scan group, appending a
 * missing one to the acquisition and remembering it, so later scans with the same key land in that
 * group.
 */
#include "readers/bruker/energy_group_table.h"

#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/scan_group.h"

namespace orvo {

nolda::ScanGroup& EnergyGroupTable::groupFor(nolda::Acquisition& acquisition, int32_t activation, double energy)
{
    if (nolda::ScanGroup* found = groups_.find(activation, energy))
        return *found;
    const nolda::ScanGroup* last = acquisition.lastScanGroup();
    nolda::ScanGroup& group = acquisition.appendScanGroup(
        nolda::ScanGroup(last ? last->id() + 1 : 1, nolda::ScanGroupType::ChunkMzImMS, energy));
    groups_.add(activation, energy, &group);
    return group;
}

}  // namespace orvo
