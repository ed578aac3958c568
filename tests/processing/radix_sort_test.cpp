#include "processing/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Keys of equal upper halves keep their order, as in a stable sort; upper halves drawn from few values
// (many ties), from one byte's range (passes skipped) and from the full range (every pass used).
TEST(SortByUpperHalf, SortsAsAStableSortByTheUpperHalf)
{
    std::mt19937_64 random(3);
    std::vector<uint64_t> scratch;
    for (const uint64_t range : {uint64_t(4), uint64_t(256), uint64_t(1) << 32}) {
        for (std::size_t count = 0; count < 200; count += 1 + count / 8) {
            std::vector<uint64_t> keys(count);
            for (uint64_t& key : keys)
                key = (random() % range) << 32 | (random() & 0xffffffffu);
            std::vector<uint64_t> expected = keys;
            std::stable_sort(expected.begin(), expected.end(),
                             [](uint64_t a, uint64_t b) { return (a >> 32) < (b >> 32); });
            orvo::sortByUpperHalf(keys.data(), keys.size(), scratch);
            ASSERT_EQ(keys, expected) << "range " << range << ", count " << count;
        }
    }
}

}  // namespace
