// The PASEF peak merge on hand-made pools, and the mobility chunks with their lookup.
#include "model/enumerations.h"
#include "model/spectrum_map.h"
#include "readers/bruker/mobility_chunks.h"
#include "readers/bruker/pasef_peak_merger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

using orvo::ScanPeak;

namespace {

using Points = std::vector<std::pair<double, float>>;

Points merge(std::vector<ScanPeak> pool)
{
    orvo::PasefPeakMerger merger;
    nolda::SpectrumMap output;
    output.set(1.0, 1.0f);  // replaced, not added to
    merger.merge(pool, output);
    Points points;
    for (const auto& entry : output)
        points.emplace_back(entry.first, entry.second.signal);
    return points;
}

TEST(PasefPeakMerge, PeaksOfDifferentScansWithinTheToleranceBecomeOnePoint)
{
    const Points points = merge({{500.004, 3, 100}, {500.0, 1, 300}, {500.009, 2, 100}});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].first, (500.0 * 300 + 500.009 * 100 + 500.004 * 100) / 500.0);
    EXPECT_EQ(points[0].second, 500.0f);
}

TEST(PasefPeakMerge, OnePeakPerScanTheNearestToTheSeed)
{
    // The seed is 500.0 (scan 1). Scan 2 has two peaks in the window: the nearer one joins the seed, the
    // other starts a point of its own.
    const Points points = merge({{500.0, 1, 1000}, {499.991, 2, 10}, {500.002, 2, 20}});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0], (std::pair<double, float>{499.991, 10.0f}));
    EXPECT_DOUBLE_EQ(points[1].first, (500.0 * 1000 + 500.002 * 20) / 1020.0);
    EXPECT_EQ(points[1].second, 1020.0f);
}

TEST(PasefPeakMerge, EquallyNearPeaksOfOneScanKeepTheFirstInMzOrder)
{
    const Points points = merge({{500.0, 1, 1000}, {500.005, 2, 10}, {499.995, 2, 30}});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(points[0].first, (500.0 * 1000 + 499.995 * 30) / 1030.0);
    EXPECT_EQ(points[1], (std::pair<double, float>{500.005, 10.0f}));
}

TEST(PasefPeakMerge, WindowReachesTheToleranceOnBothSidesOfTheSeed)
{
    const Points points = merge({{400.0, 1, 100}, {400.0 - 0.01, 2, 1}, {400.0 + 0.01, 3, 1}, {400.0101, 4, 1}});
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].second, 102.0f);
    EXPECT_EQ(points[1], (std::pair<double, float>{400.0101, 1.0f}));
}

TEST(PasefPeakMerge, EqualIntensitiesSeedByScanThenMz)
{
    // Seeded at 100.009 (the lowest scan), the window takes all three; seeded at 100.0 it would not.
    const Points points = merge({{100.0, 2, 50}, {100.009, 1, 50}, {100.018, 3, 50}});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].first, (100.0 + 100.009 + 100.018) * 50 / 150.0);
    EXPECT_EQ(points[0].second, 150.0f);
}

TEST(PasefPeakMerge, PeaksWithoutIntensityStayAtTheirMeanMz)
{
    const Points points = merge({{300.0, 1, 0}, {300.004, 2, 0}});
    ASSERT_EQ(points.size(), 1u);
    EXPECT_DOUBLE_EQ(points[0].first, 300.002);
    EXPECT_EQ(points[0].second, 0.0f);
}

TEST(PasefPeakMerge, EmptyPoolGivesAnEmptySpectrum)
{
    EXPECT_TRUE(merge({}).empty());
}

TEST(MobilityChunks, OneChunkPerScanFromThePreviousScansK0)
{
    const std::vector<nolda::ScanGroupChunk> chunks = orvo::mobilityChunks({0.7, 0.8, 0.9});
    ASSERT_EQ(chunks.size(), 3u);
    const double expected[3][2] = {{0.0, 0.7}, {0.7, 0.8}, {0.8, 0.9}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chunks[i].id(), i + 1);
        EXPECT_EQ(chunks[i].type(), nolda::ChunkType::IM);
        EXPECT_EQ(chunks[i].min(), expected[i][0]);
        EXPECT_EQ(chunks[i].max(), expected[i][1]);
    }
}

TEST(MobilityChunks, LookupFindsTheNearestUpperEndWalkingUpward)
{
    const std::vector<nolda::ScanGroupChunk> chunks = orvo::mobilityChunks({1.0, 2.0, 3.0, 4.0});
    const std::pair<double, int32_t> cases[] = {{2.9, 3}, {0.0, 1}, {10.0, 4}, {2.5, 2}, {2.0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(orvo::chunkIndexOf(chunks, c.first), c.second) << c.first;
    EXPECT_EQ(orvo::chunkIndexOf({}, 1.0), 0);
    // The walk stops at the first chunk that is not nearer, even when a later one would be.
    EXPECT_EQ(orvo::chunkIndexOf(orvo::mobilityChunks({1.0, 3.0, 2.0, 10.0}), 2.0), 1);
}

// The locator finds what the walk finds, for every value against ends that ascend or descend as in a
// frame, ends a few units in the last place apart (where rounding could stop the walk early), ends
// that repeat or turn, and ends or values that are not finite.
TEST(MobilityChunks, LocatorFindsWhatTheWalkFinds)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    auto ends = [&](int kind, int count) {
        std::vector<double> k0;
        double value = kind == 4 ? 1e300 : 0.6 + unit(random);
        for (int i = 0; i < count; ++i) {
            k0.push_back(value);
            switch (kind) {
                case 0:
                    value += 0.0005 + 0.001 * unit(random);
                    break;  // a frame's scans, ascending
                case 1:
                    value -= 0.0005 + 0.001 * unit(random);
                    break;  // descending
                case 2:     // a few units in the last place
                    for (int steps = 1 + int(random() % 3); steps > 0; --steps)
                        value = std::nextafter(value, 2.0);
                    break;
                case 3:
                    value += (random() % 4 == 0 ? -1 : 1) * 0.001 * double(random() % 3);
                    break;  // repeats, turns
                default:
                    value *= 1.5;
                    break;  // overflowing to infinity
            }
        }
        if (kind == 3 && count > 0 && random() % 4 == 0)
            k0[random() % count] = std::nan("");
        return k0;
    };
    for (int kind = 0; kind <= 4; ++kind) {
        for (int round = 0; round < 60; ++round) {
            const std::vector<nolda::ScanGroupChunk> chunks = orvo::mobilityChunks(ends(kind, int(random() % 40)));
            const orvo::MobilityChunkLocator locator(chunks);
            std::vector<double> values = {std::nan(""), HUGE_VAL, -HUGE_VAL, 0.0, 5.0};
            for (const nolda::ScanGroupChunk& chunk : chunks) {
                values.push_back(chunk.max());
                values.push_back(std::nextafter(chunk.max(), HUGE_VAL));
                values.push_back(std::nextafter(chunk.max(), -HUGE_VAL));
                values.push_back(chunk.max() + (unit(random) - 0.5) * 0.002);
            }
            for (const double value : values)
                ASSERT_EQ(locator(value), orvo::chunkIndexOf(chunks, value))
                    << "kind " << kind << ", round " << round << ", value " << value;
        }
    }
}

}  // namespace
