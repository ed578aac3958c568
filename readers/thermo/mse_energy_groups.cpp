/*
 * Registers and looks up groups by (activation, energy) through KeyLess, so energies within 0.01
 * match; adding a matching key keeps the existing group.
 */
#include "readers/thermo/mse_energy_groups.h"

namespace orvo {

nolda::ScanGroup* MseEnergyGroups::find(int32_t activation, double energy) const
{
    const auto found = groups_.find({activation, energy});
    return found == groups_.end() ? nullptr : found->second;
}

void MseEnergyGroups::add(int32_t activation, double energy, nolda::ScanGroup* group)
{
    groups_.emplace(std::make_pair(activation, energy), group);
}

}  // namespace orvo
