#include "processing/falling_key_queue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <queue>
#include <random>

namespace {

// Random pushes (never above the last key popped, sometimes equal to it or to each other), peeks and
// pops, in the proportions centroiding makes them, checked step by step against a binary heap; keys
// drawn from narrow and from full 64-bit ranges, so that both low and high buckets are used.
TEST(FallingKeyQueue, PopsWhatABinaryHeapPops)
{
    std::mt19937_64 random(7);
    orvo::FallingKeyQueue queue;
    for (const uint64_t range : {uint64_t(16), uint64_t(1) << 20, ~uint64_t(0)}) {
        for (int round = 0; round < 20; ++round) {
            queue.clear();
            std::priority_queue<uint64_t> heap;
            uint64_t ceiling = range;
            for (int step = 0; step < 2000 && ceiling > 0; ++step) {
                if (heap.empty() || random() % 3 != 0) {
                    const uint64_t key =
                        random() % 8 == 0 ? ceiling : std::uniform_int_distribution<uint64_t>(0, ceiling)(random);
                    queue.push(key);
                    heap.push(key);
                } else {
                    ASSERT_EQ(queue.top(), heap.top()) << "range " << range << ", step " << step;
                    ceiling = heap.top();
                    queue.pop();
                    heap.pop();
                }
                ASSERT_EQ(queue.empty(), heap.empty());
            }
            for (; !heap.empty(); heap.pop(), queue.pop())
                ASSERT_EQ(queue.top(), heap.top());
            EXPECT_TRUE(queue.empty());
        }
    }
}

}  // namespace
