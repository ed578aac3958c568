// SpectrumMap keeps its entries in a sorted vector with a list of pending changes; it must hold exactly
// what an ordered map of m/z to entry would, whatever order the changes come in and whenever it is read.
#include "model/spectrum_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>

namespace {

using nolda::SpectrumMap;
using nolda::SpectrumMapEntry;

// The ordered map the class replaces, with the same set and add.
class OrderedMapModel {
public:
    void set(double mz, float signal, bool saturated) { entries_[mz] = SpectrumMapEntry{signal, saturated}; }
    void add(double mz, float signal, bool saturated)
    {
        SpectrumMapEntry& entry = entries_[mz];
        entry.signal += signal;
        if (!entry.saturated)
            entry.saturated = saturated;
    }
    const std::map<double, SpectrumMapEntry>& entries() const { return entries_; }

private:
    std::map<double, SpectrumMapEntry> entries_;
};

uint64_t bitsOf(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void expectSame(const SpectrumMap& map, const OrderedMapModel& model, const std::string& where)
{
    ASSERT_EQ(map.size(), model.entries().size()) << where;
    auto expected = model.entries().begin();
    for (const auto& entry : map) {
        // The m/z an entry was first made with is kept: 0.0 and -0.0 are one key.
        EXPECT_EQ(bitsOf(entry.first), bitsOf(expected->first)) << where;
        EXPECT_EQ(entry.second.signal, expected->second.signal) << where << " at " << entry.first;
        EXPECT_EQ(entry.second.saturated, expected->second.saturated) << where << " at " << entry.first;
        ++expected;
    }
}

TEST(SpectrumMapAsOrderedMap, RandomChangesInAnyOrderReadAtAnyTimeHoldWhatAnOrderedMapHolds)
{
    std::mt19937 random(4242);
    const double keys[] = {-0.0, 0.0, 1.5, 100.0, 100.0000001, 250.25, 250.25, 999.9};
    for (int trial = 0; trial < 300; ++trial) {
        SpectrumMap map;
        OrderedMapModel model;
        const int changes = std::uniform_int_distribution<int>(0, 200)(random);
        const bool ascending = trial % 3 == 0;  // mostly in order, as readers hand points over
        double mz = 50.0;
        for (int c = 0; c < changes; ++c) {
            if (ascending)
                mz += std::uniform_int_distribution<int>(0, 3)(random) * 0.25;
            else
                mz = keys[std::uniform_int_distribution<int>(0, 7)(random)];
            const float signal = static_cast<float>(std::uniform_int_distribution<int>(-5, 50)(random)) * 0.3f;
            const bool saturated = std::bernoulli_distribution(0.2)(random);
            if (std::bernoulli_distribution(0.5)(random)) {
                map.set(mz, signal, saturated);
                model.set(mz, signal, saturated);
            } else {
                map.add(mz, signal, saturated);
                model.add(mz, signal, saturated);
            }
            if (std::bernoulli_distribution(0.05)(random))
                expectSame(map, model, "trial " + std::to_string(trial) + ", change " + std::to_string(c));
        }
        expectSame(map, model, "trial " + std::to_string(trial));
        EXPECT_EQ(map.isEmpty(), model.entries().empty());
    }
}

TEST(SpectrumMapAsOrderedMap, ClearForgetsPendingChanges)
{
    SpectrumMap map("m");
    map.set(300.0, 1.0f);
    map.set(100.0, 2.0f);  // out of order: pending
    map.clear();
    EXPECT_TRUE(map.isEmpty());
    map.add(200.0, 3.0f);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->first, 200.0);
    EXPECT_EQ(map.begin()->second.signal, 3.0f);
}

}  // namespace
