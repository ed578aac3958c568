// A priority queue of 64-bit keys, largest first, for keys that only ever fall: a radix heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

// Every key pushed must be no larger than the last key popped. In exchange a push is a few
// instructions and a pop moves each key at most once per bit, where a binary heap's sift costs a
// mispredicted branch per level.
//
// Keys are held inverted (~key), so that the largest key is the smallest held value and the usual
// radix-heap layout applies: bucket 0 holds values equal to floor_, bucket b (1 … 64) values whose
// highest bit differing from floor_ is bit b - 1. floor_ only moves on a pop, to the value popped.
class FallingKeyQueue {
public:
    bool empty() const { return size_ == 0; }

    void clear()
    {
        buckets_[0].clear();
        for (uint64_t mask = occupied_; mask != 0; mask &= mask - 1)
            buckets_[__builtin_ctzll(mask) + 1].clear();
        occupied_ = 0;
        floor_ = 0;
        size_ = 0;
    }

    // `key` must not exceed the last key popped.
    void push(uint64_t key)
    {
        place(~key);
        ++size_;
    }

    // The largest key; the queue must not be empty.
    uint64_t top() const
    {
        if (!buckets_[0].empty())
            return ~floor_;
        return ~smallest_[__builtin_ctzll(occupied_) + 1];
    }

    // Removes the largest key; the queue must not be empty.
    void pop()
    {
        if (buckets_[0].empty())
            spillLowestBucket();
        buckets_[0].pop_back();
        --size_;
    }

private:
    static constexpr int kBuckets = 65;

    void place(uint64_t value)
    {
        if (value == floor_) {
            buckets_[0].push_back(value);
            return;
        }
        const int b = 64 - __builtin_clzll(value ^ floor_);
        const uint64_t bit = uint64_t(1) << (b - 1);
        if ((occupied_ & bit) == 0 || value < smallest_[b])
            smallest_[b] = value;
        occupied_ |= bit;
        buckets_[b].push_back(value);
    }

    // Raises floor_ to the smallest value of the lowest occupied bucket and spreads that bucket over
    // the buckets below it; the smallest value lands in bucket 0.
    void spillLowestBucket()
    {
        const int b = __builtin_ctzll(occupied_) + 1;
        occupied_ &= occupied_ - 1;
        floor_ = smallest_[b];
        spilled_.swap(buckets_[b]);
        for (const uint64_t value : spilled_)
            place(value);
        spilled_.clear();
    }

    std::vector<uint64_t> buckets_[kBuckets];
    uint64_t smallest_[kBuckets] = {};
    uint64_t occupied_ = 0;  // bit b - 1 set: bucket b (1 … 64) holds values
    uint64_t floor_ = 0;
    std::size_t size_ = 0;
    std::vector<uint64_t> spilled_;
};

}  // namespace orvo
