// The lane-wise largest signal equals, bit for bit, std::max folded from the first value: lengths
// around the lane count, NaN first or later, and zeros of both signs.
#include "processing/largest_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

float foldedMax(const std::vector<float>& values)
{
    float largest = values[0];
    for (std::size_t i = 1; i < values.size(); ++i)
        largest = std::max(largest, values[i]);
    return largest;
}

TEST(LargestSignal, EqualsTheFoldFromTheFirstValueBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::vector<float>> cases = {
        {3.0f},
        {nan, 5.0f, 7.0f},
        {1.0f, nan, 7.0f, nan, 2.0f},
        {-0.0f, 0.0f, -1.0f},
        {0.0f, -0.0f, -1.0f},
        {-2.0f, -1.0f, -3.0f},
    };
    // Long enough for the lanes and a tail: the largest in every position, a zero of either sign as
    // the largest with the other sign first, NaNs here and there.
    for (std::size_t length : {8u, 9u, 16u, 17u, 23u, 40u}) {
        for (std::size_t at = 0; at < length; ++at) {
            std::vector<float> values(length);
            for (std::size_t i = 0; i < length; ++i)
                values[i] = static_cast<float>(i % 5) - 10.0f;
            values[at] = 100.0f;
            cases.push_back(values);
            std::fill(values.begin(), values.end(), -5.0f);
            values[at] = -0.0f;
            values[length - 1 - at] = 0.0f;
            cases.push_back(values);
            values[at / 2] = nan;
            cases.push_back(values);
        }
    }
    for (const std::vector<float>& values : cases) {
        const float fast = orvo::largestSignal(values.size(), [&values](std::size_t i) { return values[i]; });
        const float expected = foldedMax(values);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(fast));
        else  // equal values of the same sign are the same bits
            EXPECT_TRUE(fast == expected && std::signbit(fast) == std::signbit(expected))
                << values.size() << " values: " << fast << " where the fold gives " << expected;
    }
}

}  // namespace
