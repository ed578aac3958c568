// The scan groups of an MSE conversion that hold MS/MS scans, one per activation and collision energy;
// energies within 0.01 of each other share a group.
#pragma once

#include "model/energy_group_index.h"

#include <cstdint>

namespace nolda {
class Acquisition;
class ScanGroup;
}  // namespace nolda

namespace orvo {

class EnergyGroupTable {
public:
    void clear() { groups_.clear(); }
    std::size_t size() const { return groups_.size(); }

    // The group for (activation, energy); a missing one is appended to `acquisition` with the id after
    // the last group's, typed Chunk MZ IM MS, with that energy.
    nolda::ScanGroup& groupFor(nolda::Acquisition& acquisition, int32_t activation, double energy);

private:
    nolda::EnergyGroupIndex groups_;
};

}  // namespace orvo
