/*
 * Checks the numeric helpers the filters rest on, and three spectrum filters: one drops points at
 * or below a fixed signal threshold, one keeps points near target m/z values, and one derives its
 * threshold from a sampled scan group before filtering. Spectra are built from signal lists by
 * spectrumOf and read back through signalsOf, so most checks look only at which signals survive
 * and in what order.
 */
#include "model/scan_group.h"
#include "processing/ms_auto_filterer.h"
#include "processing/ms_signal_thresh_filterer.h"
#include "processing/mz_filterer.h"
#include "processing/numeric_functions.h"
#include "sampled_group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using nolda::Spectrum;

TEST(NumericFunctions, NearestIntegerRoundsHalvesAwayFromZero)
{
    const struct {
        double x, expected;
    } cases[] = {{2.5, 3}, {2.49, 2}, {-2.5, -3}, {-2.49, -2}, {0.5, 1}, {-0.5, -1}, {0.0, 0}, {7.0, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(orvo::nearestInteger(c.x), c.expected) << c.x;
}

TEST(NumericFunctions, PercentileTakesOneValueOrTheMeanOfTwo)
{
    // The percentile takes the value at index count × p / 100 when that product is not a whole
    // multiple of 100; otherwise it takes the mean of the values just below and at that index.
    std::vector<double> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(i * 10.0);
    EXPECT_EQ(orvo::percentileOf(ten, 65), 60.0);  // 650 / 100 = 6, not a whole multiple
    EXPECT_EQ(orvo::percentileOf(ten, 50), 45.0);  // 500 is: mean of values 4 and 5
    std::vector<double> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(i);
    EXPECT_EQ(orvo::percentileOf(twenty, 65), 12.5);  // mean of values 12 and 13
    // Percentiles past 100 and an empty list both give 0 rather than failing.
    EXPECT_EQ(orvo::percentileOf(twenty, 101), 0.0);
    EXPECT_EQ(orvo::percentileOf({}, 65), 0.0);
    // The ends have no second value to average with.
    EXPECT_EQ(orvo::percentileOf(twenty, 100), 19.0);
    EXPECT_EQ(orvo::percentileOf(twenty, 0), 0.0);
}

TEST(NumericFunctions, InterpolateAtFollowsTheLineAndGivesZeroWhenFlat)
{
    // Arguments read as two points and an x: here (-55, 10) and (-5, 20) evaluated at -5 return
    // the second y. Equal x values, as in the last case, give 0.
    EXPECT_DOUBLE_EQ(orvo::interpolateAt(-55.0, 10.0, -5.0, 20.0, -5.0), 20.0);
    EXPECT_DOUBLE_EQ(orvo::interpolateAt(-10.0, 1.0, 0.0, 3.0, -5.0), 2.0);
    EXPECT_EQ(orvo::interpolateAt(-6.0, 1.0, -6.0, 3.0, -5.0), 0.0);
}

// Point i gets m/z 100 + i, and only point 1 is flagged saturated, so a filter's output shows
// which input points survived and whether their flags carried over.
Spectrum spectrumOf(const std::vector<float>& signals)
{
    Spectrum spectrum;
    for (std::size_t i = 0; i < signals.size(); ++i)
        spectrum.append(100.0 + static_cast<double>(i), signals[i], i == 1);
    return spectrum;
}

std::vector<float> signalsOf(const Spectrum& spectrum)
{
    std::vector<float> signals;
    for (const auto& p : spectrum)
        signals.push_back(p.signal);
    return signals;
}

TEST(MSSignalThreshFilterer, KeepsOnlyPointsStrictlyAboveAPositiveThreshold)
{
    // Thresholds of 0 and below keep every point, negatives included; 10 drops 10 itself but keeps
    // 10.0001, and 11 drops all.
    const Spectrum input = spectrumOf({9, 10, 10.0001f, 11, 0, -3});
    const struct {
        double threshold;
        std::vector<float> kept;
    } cases[] = {
        {10.0, {10.0001f, 11}},
        {0.0, {9, 10, 10.0001f, 11, 0, -3}},
        {-5.0, {9, 10, 10.0001f, 11, 0, -3}},
        {11.0, {}},
    };
    for (const auto& c : cases) {
        Spectrum spectrum = input;
        orvo::MSSignalThreshFilterer(c.threshold).filter(spectrum);
        EXPECT_EQ(signalsOf(spectrum), c.kept) << c.threshold;
    }
    // Kept points keep their m/z and flag; a spectrum with nothing to drop keeps sharing its points.
    Spectrum spectrum = input;
    orvo::MSSignalThreshFilterer(9.5).filter(spectrum);
    ASSERT_EQ(spectrum.size(), 3u);
    EXPECT_EQ(spectrum[0].mz, 101.0);
    // The first survivor is input point 1, the only one flagged.
    EXPECT_TRUE(spectrum[0].saturated);
    Spectrum untouched = input;
    orvo::MSSignalThreshFilterer(-4.0).filter(untouched);
    EXPECT_TRUE(untouched.sharesPointsWith(input));
}

TEST(MzFilterer, KeepsPointsStrictlyCloserThanTheToleranceToATarget)
{
    Spectrum spectrum;
    // Against targets 500 and 700 with tolerance 0.02, 499.97 is 0.03 away and 500.02 exactly
    // 0.02, so both go, as does 600.
    for (double mz : {499.97, 499.981, 500.019, 500.02, 600.0, 700.01})
        spectrum.append(mz, 1.0f);
    orvo::MzFilterer filterer;
    EXPECT_EQ(filterer.tolerance(), 0.02);
    Spectrum unchanged = spectrum;
    filterer.filter(unchanged);  // no targets: everything stays
    EXPECT_EQ(unchanged.size(), spectrum.size());
    EXPECT_FALSE(filterer.rejects(1.0));

    filterer.setTargetMzs({500.0, 700.0});
    filterer.filter(spectrum);
    std::vector<double> kept;
    for (const auto& p : spectrum)
        kept.push_back(p.mz);
    EXPECT_EQ(kept, (std::vector<double>{499.981, 500.019, 700.01}));
    EXPECT_FALSE(filterer.rejects(500.019));
    EXPECT_TRUE(filterer.rejects(500.02));
}

TEST(MSAutoFilterer, ThresholdWhereTheHistogramStopsFallingSteeply)
{
    const nolda::ScanGroup group = groupSampling(kSamplesWithThreshold20_2, kScanSizesFor20Samples);
    orvo::MSAutoFilterer filterer;
    EXPECT_EQ(filterer.percentile(), 65u);
    EXPECT_EQ(filterer.slopeLimit(), 5.0);
    filterer.computeThreshold(group);
    EXPECT_NEAR(filterer.threshold(), 20.2, 1e-9);

    // Filtering then drops everything at or below 20.2 (20.2f itself lies a little above it).
    Spectrum spectrum = spectrumOf({20.19f, 20.3f, 3, 500});
    filterer.filter(spectrum);
    EXPECT_EQ(signalsOf(spectrum), (std::vector<float>{20.3f, 500}));
}

TEST(MSAutoFilterer, NoThresholdWithoutACrossing)
{
    const struct {
        const char* what;
        std::vector<float> samples;
        std::vector<std::size_t> sizes;
    } cases[] = {
        // 65th percentile exactly 0.
        {"percentile 0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 9, 50, 80, 90, 99}, {2000}},
        // Bins of 50 %, 25 %, 15 %: slopes -25 and -10 never come back above -5.
        {"never flattens", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15, 15, 15, 15, 15, 25, 25, 25, 35, 35}, {2000}},
        // 199 points: two samples (counts 0 and 100), too few for a histogram.
        {"two samples", {0, 40}, {120, 79}},
        {"no points", {}, {0, 0}},
    };
    for (const auto& c : cases) {
        const nolda::ScanGroup group = groupSampling(c.samples, c.sizes);
        // The constructor's 123 is overwritten with 0 whenever no threshold can be found, so a
        // failed computation does not leave a stale value.
        orvo::MSAutoFilterer filterer(123.0);
        filterer.computeThreshold(group);
        EXPECT_EQ(filterer.threshold(), 0.0) << c.what;
    }
}

}  // namespace
