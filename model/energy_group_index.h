// The scan groups of an MSE acquisition that hold MS/MS scans, looked up by activation and collision
// energy: energies within 0.01 of each other belong to the same group. The index does not own the groups.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace nolda {

class ScanGroup;

class EnergyGroupIndex {
public:
    static constexpr double kEnergyTolerance = 0.01;

    void clear() { groups_.clear(); }
    std::size_t size() const { return groups_.size(); }
    // The group of (activation, energy), or null when there is none yet.
    ScanGroup* find(int32_t activation, double energy) const
    {
        const auto found = groups_.find({activation, energy});
        return found == groups_.end() ? nullptr : found->second;
    }
    void add(int32_t activation, double energy, ScanGroup* group)
    {
        groups_.emplace(std::make_pair(activation, energy), group);
    }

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
    std::map<std::pair<int32_t, double>, ScanGroup*, KeyLess> groups_;
};

}  // namespace nolda
