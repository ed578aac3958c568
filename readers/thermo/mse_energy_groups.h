// The scan groups of an MSE conversion that hold MS/MS scans, one per activation and collision energy;
// energies within 0.01 of each other count as equal.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace nolda {
class ScanGroup;
}

namespace orvo {

class MseEnergyGroups {
public:
    static constexpr double kEnergyTolerance = 0.01;

    void clear() { groups_.clear(); }
    // The group of (activation, energy), or null when there is none yet.
    nolda::ScanGroup* find(int32_t activation, double energy) const;
    void add(int32_t activation, double energy, nolda::ScanGroup* group);

private:
    // Ordered by activation, then energy; energies within the tolerance compare equal.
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
