#include "processing/centroiding.h"
#include "processing/centroiding_steps.h"
#include "processing/peak_candidate_queue.h"
#include "processing/peak_centroid.h"
#include "processing/vec_sda_smoother.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using nolda::Spectrum;
using nolda::SpectrumMap;
using nolda::SpectrumPoint;

Spectrum spectrumOf(const std::vector<std::pair<double, float>>& points)
{
    Spectrum spectrum;
    for (const auto& p : points)
        spectrum.append(p.first, p.second);
    return spectrum;
}

// ---- smoothing -------------------------------------------------------------------------------

TEST(VecSDASmoother, WidthOneUsesTheGaussianKernelCutSymmetricallyAtTheEnds)
{
    orvo::VecSDASmoother<float> smoother;
    smoother.setWidth(1);
    smoother.values() = {0, 0, 0, 0, 8, 0, 0, 0, 0};
    ASSERT_TRUE(smoother.smooth());
    const double w1 = std::exp(-0.25), w2 = std::exp(-1.0), w3 = std::exp(-2.25);
    const double full = 1 + 2 * (w1 + w2 + w3);
    const std::vector<double> expected = {
        0.0,            // only the kernel centre fits at the first point
        0.0,            // one neighbour each side: index 0 and 2, both 0
        0.0,            // two each side: 0..4, 4 is at distance 2 -> 8·w2 / (1 + 2w1 + 2w2)
        8 * w1 / full,  // index 4 at distance 1, all three each side fit
        8 / full,      8 * w1 / full, 0.0, 0.0, 0.0,
    };
    ASSERT_EQ(smoother.values().size(), expected.size());
    EXPECT_FLOAT_EQ(smoother.values()[2], static_cast<float>(8 * w2 / (1 + 2 * w1 + 2 * w2)));
    for (std::size_t i : {3, 4, 5})
        EXPECT_FLOAT_EQ(smoother.values()[i], static_cast<float>(expected[i])) << i;
    // Index 6 reaches index 4 at distance 2 with the kernel cut to two each side (index 8 is the end).
    EXPECT_FLOAT_EQ(smoother.values()[6], static_cast<float>(8 * w2 / (1 + 2 * w1 + 2 * w2)));
    for (std::size_t i : {0, 1, 7, 8})
        EXPECT_EQ(smoother.values()[i], 0.0f) << i;
}

TEST(VecSDASmoother, FlatDataStaysFlatAndTooWideAKernelChangesNothing)
{
    orvo::VecSDASmoother<float> smoother;
    smoother.setWidth(24);
    smoother.values() = std::vector<float>(200, 3.5f);
    ASSERT_TRUE(smoother.smooth());
    for (float v : smoother.values())
        EXPECT_FLOAT_EQ(v, 3.5f);

    smoother.setWidth(25);
    smoother.values() = {1, 9, 1};
    EXPECT_FALSE(smoother.smooth());
    EXPECT_EQ(smoother.values(), (std::vector<float>{1, 9, 1}));
}

// ---- gap filling and candidate order ----------------------------------------------------------

TEST(FillProfileGaps, WideGapGetsThreeZeroPointsOnEachSide)
{
    // Two short peaks sampled every 0.01, with 1.0 m/z between them.
    std::vector<std::pair<double, float>> points;
    for (int i = 0; i < 5; ++i)
        points.emplace_back(100.00 + 0.01 * i, i == 2 ? 50.0f : 10.0f);
    for (int i = 0; i < 5; ++i)
        points.emplace_back(101.04 + 0.01 * i, i == 2 ? 60.0f : 10.0f);
    std::vector<SpectrumPoint> filled;
    ASSERT_TRUE(orvo::centroiding::fillProfileGaps(spectrumOf(points), filled));

    ASSERT_EQ(filled.size(), 16u);
    const std::vector<double> gap = {100.05, 100.06, 100.07, 101.01, 101.02, 101.03};
    for (std::size_t k = 0; k < gap.size(); ++k) {
        EXPECT_NEAR(filled[5 + k].mz, gap[k], 1e-9) << k;
        EXPECT_EQ(filled[5 + k].signal, 0.0f) << k;
        EXPECT_FALSE(filled[5 + k].saturated);
    }
    // The input points keep their place; those at the lowest level (10) become 0.
    EXPECT_DOUBLE_EQ(filled[4].mz, 100.04);
    EXPECT_EQ(filled[4].signal, 0.0f);
    EXPECT_EQ(filled[2].signal, 50.0f);
    EXPECT_DOUBLE_EQ(filled[11].mz, 101.04);
    EXPECT_EQ(filled[13].signal, 60.0f);
}

TEST(FillProfileGaps, NarrowGapIsFilledEvenly)
{
    // Spacing 0.01, then a gap of 0.05: four points at every 0.01, no jump.
    const Spectrum input = spectrumOf({{200.00, 1}, {200.01, 5}, {200.06, 5}, {200.07, 1}});
    std::vector<SpectrumPoint> filled;
    ASSERT_TRUE(orvo::centroiding::fillProfileGaps(input, filled));
    ASSERT_EQ(filled.size(), 8u);
    for (std::size_t i = 0; i < filled.size(); ++i)
        EXPECT_NEAR(filled[i].mz, 200.00 + 0.01 * static_cast<double>(i), 1e-9) << i;
}

TEST(FillProfileGaps, RepeatedMzLeavesTheGapsBelowItUnfilled)
{
    // The repeated 300.55 makes the spacing at and above it 0 for every gap below: no zero points are
    // added, neither inside those gaps nor on their ends.
    const Spectrum input = spectrumOf({{300.00, 1},
                                       {300.01, 20},
                                       {300.02, 80},
                                       {300.03, 20},
                                       {300.50, 1},
                                       {300.05 + 0.5, 3},
                                       {300.05 + 0.5, 4},
                                       {300.56, 1}});
    std::vector<SpectrumPoint> filled;
    ASSERT_TRUE(orvo::centroiding::fillProfileGaps(input, filled));
    ASSERT_EQ(filled.size(), input.size());
    for (std::size_t i = 0; i < filled.size(); ++i)
        EXPECT_DOUBLE_EQ(filled[i].mz, input[i].mz);
}

TEST(FillProfileGaps, StepLostInRoundingEndsTheGapInsteadOfFillingForever)
{
    // Spacings of one unit in the last place above a wide gap, or an infinite m/z, make
    // "high - 3 step" and "high - 3.1 step" the same number: the jump to the end of the gap would repeat
    // without end, appending zero points until memory runs out.
    const double high = 200.0;
    const struct {
        const char* what;
        std::vector<std::pair<double, float>> points;
    } cases[] = {
        {"adjacent doubles", {{100.0, 5}, {high, 1}, {std::nextafter(high, 1e9), 1}}},
        {"infinite m/z", {{100.0, 5}, {100.01, 1}, {HUGE_VAL, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Spectrum input = spectrumOf(c.points);
        std::vector<SpectrumPoint> filled;
        ASSERT_TRUE(orvo::centroiding::fillProfileGaps(input, filled));
        // At most three zero points after the lower neighbour and four from the jump on.
        ASSERT_GE(filled.size(), input.size());
        EXPECT_LE(filled.size(), input.size() + 7);
        for (std::size_t i = 1; i < filled.size(); ++i)
            EXPECT_LE(filled[i - 1].mz, filled[i].mz) << i;
        EXPECT_EQ(filled.back().mz, input[input.size() - 1].mz);

        SpectrumMap output;
        orvo::centroid(input, output, false, false, 20.0);
        ASSERT_EQ(output.size(), 1u);
        EXPECT_EQ(output.begin()->first, 100.0);
        EXPECT_EQ(output.begin()->second.signal, 5.0f);
    }
}

TEST(FillProfileGaps, DecreasingMzIsRejected)
{
    std::vector<SpectrumPoint> filled;
    EXPECT_FALSE(orvo::centroiding::fillProfileGaps(spectrumOf({{1.0, 1}, {1.1, 2}, {1.05, 3}}), filled));
    EXPECT_TRUE(filled.empty());
}

TEST(PeakCandidateQueue, HighestFirstLaterFirstAmongEqualsWithinTheTolerance)
{
    std::vector<SpectrumPoint> points = {
        {1.0, 5.0f},            // 0
        {2.0, 3.0f},            // 1
        {3.0, 5.0f},            // 2
        {4.0, 5e-12f},          // 3: within 1e-10 of index 4, so equal to it
        {5.0, 1e-12f},          // 4
        {6.0, 3.0f},            // 5
        {7.0, 0.0f},            // 6: not a candidate
        {8.0, -2.0f},           // 7: not a candidate
        {9.0, 4e-4f},           // 8: tiny, but further than 1e-10 from its neighbours
        {10.0, 4e-4f + 2e-7f},  // 9
        {11.0, 1e-11f},         // 10: chained to index 4 through index 3 (5e-12 apart each)
    };
    orvo::centroiding::PeakCandidateQueue queue;
    queue.reset(points);
    std::vector<std::size_t> order;
    for (std::size_t next; (next = queue.next()) != queue.kNone;) {
        order.push_back(next);
        queue.claim(next, next);
    }
    EXPECT_EQ(order, (std::vector<std::size_t>{2, 0, 5, 1, 9, 8, 10, 4, 3}));
}

TEST(PeakCandidateQueue, ClaimedRangesAreNeverOfferedAgain)
{
    std::vector<SpectrumPoint> points;
    for (int i = 0; i < 11; ++i)
        points.push_back({100.0 + i, static_cast<float>(1 + (i * 7) % 11)});  // signals 1 … 11, all distinct
    orvo::centroiding::PeakCandidateQueue queue;
    queue.reset(points);
    ASSERT_EQ(queue.next(), 3u);  // signal 11
    queue.claim(1, 4);
    EXPECT_EQ(queue.next(), 6u);  // signal 10
    queue.claim(5, 10);
    EXPECT_EQ(queue.next(), 0u);  // signal 1, below its neighbour 8 until that was claimed
    queue.claim(0, 0);
    EXPECT_EQ(queue.next(), queue.kNone);

    queue.reset({});
    EXPECT_EQ(queue.next(), queue.kNone);
    queue.reset({{1.0, 2.0f}});
    EXPECT_EQ(queue.next(), 0u);
}

// ---- peak centroid ---------------------------------------------------------------------------

std::vector<SpectrumPoint> peakOf(double firstMz, double step, const std::vector<float>& signals)
{
    std::vector<SpectrumPoint> points;
    for (std::size_t i = 0; i < signals.size(); ++i)
        points.push_back({firstMz + step * static_cast<double>(i), signals[i], false});
    return points;
}

TEST(PeakCentroid, SymmetricMeanUsesOnlyThePairsWithinHalfThePeak)
{
    // All seven points stand above 20 % of the apex; with 7 points only k = 1, 2 count (k < 7 / 2), so
    // the uneven outermost pair (90 and 30) is left out and the mean is the centre.
    auto points = peakOf(100.0, 0.1, {90, 50, 80, 100, 80, 50, 30});
    const auto result = orvo::peakCentroid(points.data(), points.size(), false, 20.0);
    EXPECT_NEAR(result.mz, 100.3, 1e-12);

    // A pair at or below the level stops the walk: only the apex and its direct neighbours count.
    points = peakOf(100.0, 0.1, {40, 20, 80, 100, 60, 50, 40});
    const double expected = (80 * 100.2 + 100 * 100.3 + 60 * 100.4) / 240.0;
    EXPECT_NEAR(orvo::peakCentroid(points.data(), points.size(), false, 20.0).mz, expected, 1e-12);
}

TEST(PeakCentroid, SymmetricMeanStaysInsideThePeakWhenTheApexIsNearAnEnd)
{
    // Apex first: no pair fits, the result is the apex itself.
    auto points = peakOf(50.0, 0.5, {100, 90, 80, 70, 60, 50});
    EXPECT_DOUBLE_EQ(orvo::peakCentroid(points.data(), points.size(), false, 20.0).mz, 50.0);
    // Apex second of six: k = 1 fits, k = 2 would read before the first point.
    points = peakOf(50.0, 0.5, {90, 100, 70, 60, 50, 40});
    EXPECT_NEAR(orvo::peakCentroid(points.data(), points.size(), false, 20.0).mz,
                (90 * 50.0 + 100 * 50.5 + 70 * 51.0) / 260.0, 1e-12);
    // Apex last.
    points = peakOf(50.0, 0.5, {10, 20, 30, 40, 50, 100});
    EXPECT_DOUBLE_EQ(orvo::peakCentroid(points.data(), points.size(), false, 20.0).mz, 52.5);
}

TEST(PeakCentroid, SaturationCountsOnlyForPointsThatTookPart)
{
    auto points = peakOf(10.0, 0.1, {5, 50, 100, 50, 5});
    points[0].saturated = true;  // below the level: not part of the mean
    EXPECT_FALSE(orvo::peakCentroid(points.data(), points.size(), false, 20.0).saturated);
    points[3].saturated = true;
    EXPECT_TRUE(orvo::peakCentroid(points.data(), points.size(), false, 20.0).saturated);
}

TEST(PeakCentroid, InterpolatedBoundsTakeTheAreaBetweenTheLevelCrossings)
{
    // Triangle 0, 100, 0 at 1, 2, 3 with level 50: crossings at 1.5 and 2.5, area symmetric -> 2.0.
    auto points = peakOf(1.0, 1.0, {0, 100, 0});
    auto result = orvo::peakCentroid(points.data(), points.size(), true, 50.0);
    EXPECT_NEAR(result.mz, 2.0, 1e-12);

    // Uneven: 0, 100, 50, 0 at 1..4, level 20: left crossing at 1.2, right at 3.6 (between 50 and 0).
    points = peakOf(1.0, 1.0, {0, 100, 50, 0});
    const double xs[] = {1.2, 2.0, 3.0, 3.6};
    const double ys[] = {20, 100, 50, 20};
    double area = 0, moment = 0;
    for (int i = 0; i < 3; ++i) {
        const double a = (ys[i] + ys[i + 1]) / 2 * (xs[i + 1] - xs[i]);
        area += a;
        moment += (xs[i] + xs[i + 1]) / 2 * a;
    }
    result = orvo::peakCentroid(points.data(), points.size(), true, 20.0);
    EXPECT_NEAR(result.mz, moment / area, 1e-12);

    // A single point gives its own m/z; a right side that never falls to the level gives no centroid.
    points = peakOf(7.0, 1.0, {3});
    EXPECT_DOUBLE_EQ(orvo::peakCentroid(points.data(), points.size(), true, 20.0).mz, 7.0);
    points = peakOf(1.0, 1.0, {0, 100, 90, 80});
    EXPECT_EQ(orvo::peakCentroid(points.data(), points.size(), true, 20.0).mz, 0.0);
    // A left side that never falls to the level starts at the first point.
    points = peakOf(1.0, 1.0, {80, 100, 0});
    result = orvo::peakCentroid(points.data(), points.size(), true, 50.0);
    const double a1 = (80 + 100) / 2.0 * 1.0, a2 = (100 + 50) / 2.0 * 0.5;
    EXPECT_NEAR(result.mz, (1.5 * a1 + 2.25 * a2) / (a1 + a2), 1e-12);
}

// ---- centroid --------------------------------------------------------------------------------

TEST(Centroid, SinglePointComesBackAsItIs)
{
    SpectrumMap output;
    orvo::centroid(spectrumOf({{523.25, 1234.5f}}), output, true, false, 20.0);
    ASSERT_EQ(output.size(), 1u);
    EXPECT_DOUBLE_EQ(output.begin()->first, 523.25);
    EXPECT_EQ(output.begin()->second.signal, 1234.5f);
}

TEST(Centroid, FlatProfileAndEmptyInputGiveNothing)
{
    SpectrumMap output;
    output.set(1.0, 1.0f);
    orvo::centroid(spectrumOf({{100.0, 7}, {100.01, 7}, {100.02, 7}, {100.03, 7}}), output, true, false, 20.0);
    EXPECT_TRUE(output.isEmpty());
    output.set(1.0, 1.0f);
    orvo::centroid(Spectrum(), output, true, false, 20.0);
    EXPECT_TRUE(output.isEmpty());
}

TEST(Centroid, UnsortedInputIsReportedAndGivesNothing)
{
    testsupport::LogCapture log;
    SpectrumMap output;
    output.set(1.0, 1.0f);
    orvo::centroid(spectrumOf({{100.0, 1}, {100.01, 50}, {100.02, 90}, {100.015, 50}, {100.03, 1}}), output, true,
                   false, 20.0);
    EXPECT_TRUE(output.isEmpty());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].level, kelt::log::ERROR);
    EXPECT_EQ(log.entries[0].text, "Unable to perform centroiding: Peaks not sorted by m/z");
}

TEST(Centroid, ProfileRepeatingAnMzStillGivesItsPeak)
{
    // 500.03 appears twice; the run must end and the peak still be found.
    const Spectrum input = spectrumOf({{500.00, 1},
                                       {500.01, 30},
                                       {500.02, 70},
                                       {500.03, 100},
                                       {500.03, 100},
                                       {500.04, 70},
                                       {500.05, 30},
                                       {500.06, 1},
                                       {501.50, 1}});
    SpectrumMap output;
    orvo::centroid(input, output, false, false, 20.0);
    ASSERT_EQ(output.size(), 1u);
    // The apex is the first 500.03; its pairs are (500.02, second 500.03) and (500.01, 500.04), and
    // 500.00 lies at the baseline.
    const double moment = 100 * 500.03 + 70 * 500.02 + 100 * 500.03 + 30 * 500.01 + 70 * 500.04;
    EXPECT_NEAR(output.begin()->first, moment / 370.0, 1e-9);
    EXPECT_EQ(output.begin()->second.signal, 100.0f);
}

TEST(Centroid, RawOrSmoothedHeightAndSaturation)
{
    const Spectrum input =
        spectrumOf({{80.00, 0}, {80.01, 10}, {80.02, 60}, {80.03, 100}, {80.04, 60}, {80.05, 10}, {80.06, 0}});
    SpectrumMap raw, smoothed;
    orvo::centroid(input, raw, false, false, 20.0);
    orvo::centroid(input, smoothed, true, false, 20.0);
    ASSERT_EQ(raw.size(), 1u);
    ASSERT_EQ(smoothed.size(), 1u);
    EXPECT_NEAR(raw.begin()->first, 80.03, 1e-9);
    EXPECT_EQ(raw.begin()->second.signal, 100.0f);
    const double w1 = std::exp(-0.25), w2 = std::exp(-1.0), w3 = std::exp(-2.25);
    EXPECT_FLOAT_EQ(smoothed.begin()->second.signal,
                    static_cast<float>((100 + 120 * w1 + 20 * w2) / (1 + 2 * (w1 + w2 + w3))));
    EXPECT_FALSE(raw.begin()->second.saturated);

    Spectrum flagged = input;
    flagged.mutablePoints()[4].saturated = true;
    orvo::centroid(flagged, raw, false, false, 20.0);
    ASSERT_EQ(raw.size(), 1u);
    EXPECT_TRUE(raw.begin()->second.saturated);
}

TEST(Centroid, OutermostPointOfAnExtensionStaysFreeForALaterPeak)
{
    // The peak at 100.03 extends down to the last point (100.07), which stays unflagged and, its raw
    // signal being positive, starts a small peak of its own: 100.05 … 100.07, apex 100.05.
    const Spectrum input = spectrumOf({{100.00, 0},
                                       {100.01, 20},
                                       {100.02, 60},
                                       {100.03, 100},
                                       {100.04, 60},
                                       {100.05, 30},
                                       {100.06, 20},
                                       {100.07, 10}});
    SpectrumMap output;
    orvo::centroid(input, output, false, false, 20.0);
    ASSERT_EQ(output.size(), 2u);
    auto it = output.begin();
    EXPECT_NEAR(it->first, 100.03, 1e-9);  // 20 at 100.01 is at the level: only the first pair counts
    EXPECT_EQ(it->second.signal, 100.0f);
    ++it;
    EXPECT_DOUBLE_EQ(it->first, 100.05);
    EXPECT_EQ(it->second.signal, 30.0f);
}

TEST(NearestMz, ClosestStrictlyWithinTheToleranceFirstOnTies)
{
    const Spectrum spectrum = spectrumOf({{499.99, 1}, {500.03, 1}});
    EXPECT_DOUBLE_EQ(orvo::nearestMz(500.00, spectrum, 0.02), 499.99);
    EXPECT_EQ(orvo::nearestMz(500.00, spectrum, 0.005), 0.0);
    EXPECT_EQ(orvo::nearestMz(500.00, Spectrum(), 1.0), 0.0);
    const Spectrum tie = spectrumOf({{99.5, 1}, {100.5, 1}});
    EXPECT_DOUBLE_EQ(orvo::nearestMz(100.0, tie, 1.0), 99.5);
    EXPECT_EQ(orvo::nearestMz(100.0, tie, 0.5), 0.0);  // strictly closer only
}

// ---- property check on synthetic Gaussian peaks -------------------------------------------------

struct TruePeak {
    double centre;
    double sigma;
    float height;
};

TEST(Centroid, GaussianPeaksGiveOneAccurateCentroidEach)
{
    const double spacing = 0.002;
    const std::vector<TruePeak> peaks = {
        {150.1234, 0.006, 5000}, {152.3001, 0.010, 800}, {155.0517, 0.020, 12000},
        {157.7772, 0.008, 3000}, {160.4049, 0.014, 450}, {163.9013, 0.0065, 20000},
    };
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> noise(0.0, 1.0);  // 1 count of noise; peaks are >= 450
    std::uniform_real_distribution<double> offset(0.0, spacing);

    for (int trial = 0; trial < 5; ++trial) {
        Spectrum input;
        std::vector<double> mz;
        std::vector<float> signal;
        for (double x = 149.0 + offset(random); x < 165.0; x += spacing) {
            double y = noise(random);
            for (const TruePeak& p : peaks)
                y += p.height * std::exp(-(x - p.centre) * (x - p.centre) / (2 * p.sigma * p.sigma));
            mz.push_back(x);
            signal.push_back(static_cast<float>(y));
            input.append(x, static_cast<float>(y));
        }
        SpectrumMap output;
        orvo::centroid(input, output, true, false, 20.0);
        ASSERT_FALSE(output.isEmpty());

        // The test's own smoothing of the input (the uniform sampling needs no gap filling; only the
        // single lowest point became 0 and none sits near a peak).
        const double w[4] = {1.0, std::exp(-0.25), std::exp(-1.0), std::exp(-2.25)};
        auto smoothedAt = [&](std::size_t i) {
            double sum = signal[i], weight = 1.0;
            for (std::size_t j = 1; j <= 3 && j <= i && i + j < signal.size(); ++j) {
                sum += (static_cast<double>(signal[i - j]) + signal[i + j]) * w[j];
                weight += 2 * w[j];
            }
            return sum / weight;
        };

        for (const TruePeak& p : peaks) {
            std::vector<std::pair<double, float>> near;
            for (const auto& e : output)
                if (std::fabs(e.first - p.centre) < 3 * p.sigma && e.second.signal > 0.1f * p.height)
                    near.emplace_back(e.first, e.second.signal);
            ASSERT_EQ(near.size(), 1u) << "peak at " << p.centre << ", trial " << trial;
            EXPECT_NEAR(near[0].first, p.centre, 0.05 * p.sigma) << "peak at " << p.centre;

            double apex = 0;
            for (std::size_t i = 0; i < mz.size(); ++i)
                if (std::fabs(mz[i] - p.centre) < 2 * p.sigma)
                    apex = std::max(apex, smoothedAt(i));
            EXPECT_NEAR(near[0].second, apex, 1e-5 * apex) << "peak at " << p.centre;
        }
        // Everything else is noise-sized.
        for (const auto& e : output) {
            bool nearPeak = false;
            for (const TruePeak& p : peaks)
                nearPeak = nearPeak || std::fabs(e.first - p.centre) < 3 * p.sigma;
            if (!nearPeak) {
                EXPECT_LT(e.second.signal, 5.0f) << "at " << e.first;
            }
        }
    }
}

TEST(Centroid, IntoASpectrumGivesTheSameCentroidsAsIntoAMap)
{
    // Noisy peaks, a repeated m/z, a saturated apex: the spectrum holds the map's entries in order.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> noise(0.0, 50.0);
    Spectrum input;
    for (double x = 400.0; x < 402.0; x += 0.004)
        input.append(x, float(noise(random) + 3000.0 * std::exp(-(x - 401.0) * (x - 401.0) / 0.0002)), x > 401.0);
    input.append(402.0, 20.0f);
    input.append(402.0, 30.0f);
    for (bool smoothedHeight : {true, false}) {
        SpectrumMap map;
        orvo::centroid(input, map, smoothedHeight, false, 20.0);
        Spectrum spectrum("stale");
        spectrum.append(1.0, 1.0f);
        orvo::centroid(input, spectrum, smoothedHeight, false, 20.0);
        ASSERT_GT(map.size(), 1u);
        ASSERT_EQ(spectrum.size(), map.size());
        std::size_t i = 0;
        for (const auto& entry : map) {
            EXPECT_EQ(spectrum[i].mz, entry.first);
            EXPECT_EQ(spectrum[i].signal, entry.second.signal);
            EXPECT_EQ(spectrum[i].saturated, entry.second.saturated);
            ++i;
        }
    }
}

}  // namespace
