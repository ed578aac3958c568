/*
 * Tests of orvo::AcquisitionFilter, which thins MS scan groups toward a requested scans-per-minute
 * rate while keeping scans that have MS/MS children, drops spectrum points at or below a threshold
 * (fixed, or computed per group in the automatic method), and thins UV scan groups by the fraction
 * of MS scans it discarded. The helpers build synthetic groups and the expected id lists. Each
 * test then runs apply on an Acquisition and reads back scan ids, spectra, discardedFraction and
 * thresholds. The automatic rate is base + coefficient · ln(minutes), as the worked cases trace.
 */
#include "processing/acquisition_filter.h"
#include "model/acquisition.h"
#include "sampled_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using nolda::Acquisition;
using nolda::ScanGroup;

// `count` MS scans with ids 0 … count-1, evenly spread from time 0 to `lastTime`, each with the points
// 5 and 50. The scans listed in `parents` get one MS/MS child.
ScanGroup groupOf(int32_t type, int count, double lastTime, const std::vector<int>& parents = {})
{
    ScanGroup group(1, type, 0.0);
    for (int i = 0; i < count; ++i) {
        auto scan = std::make_unique<nolda::MSScan>();
        scan->setId(i);
        // The count > 1 guard avoids dividing by zero for a lone scan. For 100 scans up to 9.9,
        // scan i starts at 0.1 · i.
        scan->setStartTime(count > 1 ? lastTime * i / (count - 1) : 0.0);
        // One point below and one above the threshold of 10, so filtering visibly removes exactly
        // one point per kept MS scan.
        scan->spectrum().append(100.0, 5.0f);
        scan->spectrum().append(200.0, 50.0f);
        // Each time `i` appears in `parents` it gets one more child, so a repeated index would
        // give two children.
        for (int p : parents) {
            if (p == i) {
                auto child = std::make_unique<nolda::MSMSScan>();
                child->spectrum().append(80.0, 5.0f);
                child->setParent(scan.get());
                // release stops the unique_ptr from deleting the child; from here on the scan
                // holds it.
                scan->addChild(child.release());
            }
        }
        // Only the unique_ptr moves, so the parent pointer set on the child still points at this
        // scan.
        group.addScan(std::move(scan));
    }
    return group;
}

std::vector<int32_t> idsOf(const ScanGroup& group)
{
    std::vector<int32_t> ids;
    for (const auto& scan : group.scans())
        ids.push_back(scan->id());
    return ids;
}

// Ascending ids below `count` that are multiples of `n` or listed in `extra`. For example,
// everyNth(10, 4, {3}) gives 0, 3, 4, 8.
std::vector<int32_t> everyNth(int count, int n, const std::vector<int32_t>& extra = {})
{
    std::vector<int32_t> ids;
    for (int i = 0; i < count; ++i)
        if (i % n == 0 || std::find(extra.begin(), extra.end(), i) != extra.end())
            ids.push_back(i);
    return ids;
}

TEST(AcquisitionFilter, ThinsToTheRequestedRateKeepingParentsAndFiltersWhatIsKept)
{
    // 100 scans over 9.9 minutes at 5 scans per minute asked: step nearestInteger(100 / 9.9 / 5) = 2.
    Acquisition acquisition;
    // Scans 3 and 8 get children. Step 2 would drop 3 but not 8.
    acquisition.appendScanGroup(groupOf(nolda::ScanGroupType::MSMS, 100, 9.9, {3, 8}));
    orvo::AcquisitionFilter filter(10.0, 5.0, 0.0);
    filter.apply(acquisition);

    const ScanGroup& group = acquisition.scanGroups().front();
    // That is 50 even ids plus 3, so 51 kept and 49 of 100 discarded.
    EXPECT_EQ(idsOf(group), everyNth(100, 2, {3}));  // 3 has a child and stays; 8 is kept anyway
    EXPECT_DOUBLE_EQ(filter.discardedFraction(), 49.0 / 100.0);
    ASSERT_EQ(filter.thresholds(), std::vector<double>{10.0});
    // Kept spectra are filtered at 10; MS/MS spectra are left as they are.
    const auto& parent = *group.scans().at(2);
    ASSERT_EQ(parent.id(), 3);
    ASSERT_EQ(parent.spectrum().size(), 1u);
    EXPECT_EQ(parent.spectrum()[0].signal, 50.0f);
    ASSERT_EQ(parent.children().size(), 1u);
    // The child's point of 5 lies below the threshold yet is still there.
    EXPECT_EQ(parent.children()[0]->spectrum().size(), 1u);
}

TEST(AcquisitionFilter, StepPerGroupKind)
{
    const struct {
        const char* what;
        int32_t type;
        bool chunked;
        int count;
        double lastTime;
        double base, coefficient;
        uint64_t step;
    } cases[] = {
        {"no rate asked", nolda::ScanGroupType::MSMS, false, 100, 9.9, 0.0, 0.0, 0},
        {"rate 5 over 9.9 minutes", nolda::ScanGroupType::LowEnergyMS, false, 100, 9.9, 5.0, 0.0, 2},
        {"all scans at one time", nolda::ScanGroupType::MSMS, false, 100, 0.0, 5.0, 0.0, 0},
        {"chunk m/z group", nolda::ScanGroupType::ChunkMzMS, false, 100, 9.9, 5.0, 0.0, 0},
        {"chunk m/z IM group", nolda::ScanGroupType::ChunkMzImMS, false, 100, 9.9, 5.0, 0.0, 0},
        {"chunked DDS group", nolda::ScanGroupType::DDS, true, 100, 9.9, 5.0, 0.0, 0},
        {"DDS group without chunks", nolda::ScanGroupType::DDS, false, 100, 9.9, 5.0, 0.0, 2},
        {"chunked IM low-energy group", nolda::ScanGroupType::ChunkImLowEnergyMS, true, 100, 9.9, 5.0, 0.0, 0},
        {"chunked IM high-energy group", nolda::ScanGroupType::ChunkImHighEnergyMS, true, 100, 9.9, 5.0, 0.0, 0},
        {"IM low-energy group without chunks", nolda::ScanGroupType::ChunkImLowEnergyMS, false, 100, 9.9, 5.0, 0.0, 2},
        {"IM high-energy group without chunks", nolda::ScanGroupType::ChunkImHighEnergyMS, false, 100, 9.9, 5.0, 0.0,
         2},
        // Automatic rate over 60 minutes: 201.7 - 45.6 ln 60 = 15.0 per minute; 3601 scans -> 4.
        {"automatic rate, 60 minutes", nolda::ScanGroupType::MSMS, false, 3601, 60.0, 201.7, -45.6, 4},
        // Over 100 minutes the automatic rate is negative: the group is kept whole.
        {"automatic rate, 100 minutes", nolda::ScanGroupType::MSMS, false, 3601, 100.0, 201.7, -45.6, 0},
        {"empty group", nolda::ScanGroupType::MSMS, false, 0, 0.0, 5.0, 0.0, 0},
    };
    // Step 0 means the group is kept whole. Chunk m/z groups are never thinned; DDS and IM groups
    // are exempt only once they have a chunk.
    for (const auto& c : cases) {
        ScanGroup group = groupOf(c.type, c.count, c.lastTime);
        // A single empty chunk is enough to mark the group as chunked.
        if (c.chunked)
            group.addChunk(nolda::ScanGroupChunk());
        orvo::AcquisitionFilter filter(0.0, c.base, c.coefficient);
        // Worked steps: 100 / 9.9 / 5 = 2.02 rounds to 2, and 3601 / 60 / 15.0 = 4.0 gives 4.
        EXPECT_EQ(filter.thinningStep(group), c.step) << c.what;
    }
}

TEST(AcquisitionFilter, NonPositiveRateKeepsEveryScan)
{
    // 201.7 - 45.6 ln(120) < 0: nothing may be removed (a huge step would keep only the first scan).
    Acquisition acquisition;
    acquisition.appendScanGroup(groupOf(nolda::ScanGroupType::MSMS, 500, 120.0));
    nolda::UVScanGroup uv(1);
    for (uint32_t i = 0; i < 10; ++i)
        uv.addScan(nolda::UVScan(i, i * 0.1));
    acquisition.appendUVScanGroup(uv);
    orvo::AcquisitionFilter filter(0.0, 201.7, -45.6);
    filter.apply(acquisition);
    EXPECT_EQ(acquisition.scanGroups().front().scans().size(), 500u);
    EXPECT_EQ(filter.discardedFraction(), 0.0);
    // With nothing discarded, the UV group keeps all 10 scans.
    EXPECT_EQ(acquisition.uvScanGroups().front().scans().size(), 10u);
}

// Two identical UV groups of 10 scans each. The check below requires both to be thinned alike.
std::vector<uint32_t> uvIdsAfter(double rate)
{
    Acquisition acquisition;
    acquisition.appendScanGroup(groupOf(nolda::ScanGroupType::MSMS, 100, 9.9));
    for (uint32_t g = 0; g < 2; ++g) {
        nolda::UVScanGroup uv(g);
        for (uint32_t i = 0; i < 10; ++i)
            uv.addScan(nolda::UVScan(i, i * 0.1));
        acquisition.appendUVScanGroup(uv);
    }
    orvo::AcquisitionFilter filter(0.0, rate, 0.0);
    filter.apply(acquisition);
    std::vector<uint32_t> ids;
    for (const auto& scan : acquisition.uvScanGroups().front().scans())
        ids.push_back(scan.id());
    EXPECT_EQ(acquisition.uvScanGroups().back().scans().size(), ids.size());
    return ids;
}

// For rate 2.5, nearestInteger(100 / 9.9 / 2.5) = nearestInteger(4.04) = 4, which keeps 25 scans.
TEST(AcquisitionFilter, UVScansFollowTheDiscardedFraction)
{
    // Rate 5: step 2, half the MS scans go, every second UV scan stays.
    EXPECT_EQ(uvIdsAfter(5.0), (std::vector<uint32_t>{0, 2, 4, 6, 8}));
    // Rate 2.5: step 4, three quarters go, every fourth UV scan stays.
    EXPECT_EQ(uvIdsAfter(2.5), (std::vector<uint32_t>{0, 4, 8}));
}

TEST(AcquisitionFilter, AcquisitionWithoutScansReportsNaNAndKeepsUV)
{
    Acquisition acquisition;
    // A group without scans makes the discarded fraction 0 / 0, reported as NaN, and the UV scans
    // are left alone.
    acquisition.appendScanGroup(ScanGroup(1, nolda::ScanGroupType::MSMS, 0.0));
    nolda::UVScanGroup uv(1);
    for (uint32_t i = 0; i < 5; ++i)
        uv.addScan(nolda::UVScan(i, i));
    acquisition.appendUVScanGroup(uv);
    orvo::AcquisitionFilter filter(0.0, 5.0, 0.0);
    filter.apply(acquisition);
    EXPECT_TRUE(std::isnan(filter.discardedFraction()));
    EXPECT_EQ(acquisition.uvScanGroups().front().scans().size(), 5u);

    // With no scan groups at all, no thresholds are produced either.
    orvo::AcquisitionFilter none(0.0, 5.0, 0.0);
    Acquisition empty;
    none.apply(empty);
    EXPECT_TRUE(std::isnan(none.discardedFraction()));
    EXPECT_TRUE(none.thresholds().empty());
}

TEST(AcquisitionFilter, AutomaticMethodComputesOneThresholdPerGroup)
{
    // apply changes the acquisition in place, so each filter needs freshly built data.
    auto build = [] {
        Acquisition acquisition;
        acquisition.appendScanGroup(groupSampling(kSamplesWithThreshold20_2, kScanSizesFor20Samples));
        // This empty group gets the fixed 7 under the fixed method but 0 under the automatic one.
        acquisition.appendScanGroup(ScanGroup(2, nolda::ScanGroupType::MSMS, 0.0));  // no points
        acquisition.appendScanGroup(groupSampling(kSamplesWithThreshold20_2, kScanSizesFor20Samples));
        return acquisition;
    };
    Acquisition acquisition = build();
    orvo::AcquisitionFilter fixed(7.0, 0.0, 0.0);
    fixed.apply(acquisition);
    EXPECT_EQ(fixed.thresholds(), (std::vector<double>{7.0, 7.0, 7.0}));

    acquisition = build();
    orvo::AcquisitionFilter automatic(7.0, 0.0, 0.0);
    // The method must be set before apply; the constructor's 7 is then not used for any group.
    automatic.setMethod(orvo::AcquisitionFilter::AutomaticThreshold);
    automatic.apply(acquisition);
    const std::vector<double> thresholds = automatic.thresholds();
    ASSERT_EQ(thresholds.size(), 3u);
    EXPECT_NEAR(thresholds[0], 20.2, 1e-9);
    EXPECT_EQ(thresholds[1], 0.0);
    EXPECT_NEAR(thresholds[2], 20.2, 1e-9);
    // The samples at or below 20.2 are gone from the spectra of the last group, the rest is there.
    std::size_t points = 0;
    for (const auto& scan : acquisition.scanGroups().back().scans())
        for (const auto& p : scan->spectrum()) {
            EXPECT_GT(p.signal, 20.2f);
            ++points;
        }
    // 1923 points in the group, of which the 16 samples at or below 20.2 are removed.
    EXPECT_EQ(points, 1923u - 16u);  // 16 of the 20 samples are 20.2 or less
}

}  // namespace
