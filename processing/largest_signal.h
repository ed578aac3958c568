// The largest of a run of float signals, as a fold of std::max from the first one gives it, without
// the fold's wait on each comparison.
#pragma once

#include <algorithm>
#include <cstddef>

namespace orvo {

// The largest of value(0) … value(count - 1) (count >= 1), equal bit for bit to folding std::max from
// value(0): a NaN first value gives NaN, later NaNs are passed over, and of equal values the first
// found is kept. Eight running maxima take the values in turn, so that each comparison no longer waits
// for the one before; equal non-zero floats are the same bits, so only a largest value of zero (where
// +0 and -0 compare equal) can depend on the order, and that rare case is folded again in order.
template <typename Value>
float largestSignal(std::size_t count, Value value)
{
    constexpr std::size_t kLanes = 8;
    const float first = value(0);
    float lanes[kLanes];
    std::fill(lanes, lanes + kLanes, first);
    std::size_t i = 1;
    for (; i + kLanes <= count; i += kLanes)
        for (std::size_t k = 0; k < kLanes; ++k)
            lanes[k] = std::max(lanes[k], value(i + k));
    float largest = first;
    for (const float lane : lanes)
        largest = std::max(largest, lane);
    for (; i < count; ++i)
        largest = std::max(largest, value(i));
    if (largest == 0.0f) {
        largest = first;
        for (std::size_t j = 1; j < count; ++j)
            largest = std::max(largest, value(j));
    }
    return largest;
}

}  // namespace orvo
