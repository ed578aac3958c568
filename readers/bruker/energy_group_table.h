// The scan groups of an MSE conversion that hold MS/MS scans, one per activation and collision energy;
// energies within 0.01 of each other share a group.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace nolda {
class Acquisition;
class ScanGroup;
}  // namespace nolda

namespace orvo {

class EnergyGroupTable {
public:
    static constexpr double kEnergyTolerance = 0.01;

    void clear() { groups_.clear(); }
    std::size_t size() const { return groups_.size(); }

    // The group for (activation, energy); a missing one is appended to `acquisition` with the id after
    // the last group's, typed Chunk MZ IM MS, with that energy.
    nolda::ScanGroup& groupFor(nolda::Acquisition& acquisition, int32_t activation, double energy);

private:
    struct KeyLess {
        bool operator()(const std::pair<int32_t, double>& a, const std::pair<int32_t, double>& b) const
        {
            if (a.first != b.first)
                return a.first < b.first;
            return a.second < b.second - kEnergyTolerance;
        }
    };
    std::map<std::pair<int32_t, double>, nolda::ScanGroup*, KeyLess> groups_;
};

}  // namespace orvo
