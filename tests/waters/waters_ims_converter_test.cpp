// The Waters ion-mobility reader at its own interface: its progress signals, a directory without drift
// files, and a reader used for a second conversion.
#include "masslynx/raw_fixture.h"
#include "model/acquisition.h"
#include "readers/waters/waters_ims_sdk_mse_raw_converter.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <vector>

using namespace orvo;

namespace {

// Four scans over 3 minutes (one kept in round(4 / 3 / 0.6) = 2 at 0.6 scans per minute) and two scans
// (all kept), each of three drift bins.
const char* const kDirectory = R"({"functions": [
  {"mass_range": [100, 1000], "generate": {"scans": 4, "rt_start": 0, "rt_end": 3, "peaks": 0},
   "drift": {"bins": 3, "generate": {"scale_points": 20, "points_per_bin": 4}}},
  {"mass_range": [100, 1000], "generate": {"scans": 2, "rt_start": 0.1, "rt_end": 3.1, "peaks": 0},
   "drift": {"bins": 3, "generate": {"scale_points": 20, "points_per_bin": 4}}}
]})";

// Six scans (4 + 2) are each counted once when indexed and once when visited, which gives the
// total of 12 even though two of them are thinned away.
TEST(WatersIonMobility, ProgressCountsEveryScanOnceIndexedAndOnceVisited)
{
    RawFixture fixture(kDirectory, "ims.raw");
    WatersIMSDKMSeRawConverter reader;
    // A fixed desired rate of 0.6 scans per minute with no log term. Function 1 has 4 scans in 3
    // minutes, and 1.33 / 0.6 = 2.2 rounds to a step of 2. Function 2 has 2 / 3 / 0.6 = 1.1, which
    // rounds to 1, so both of its scans are kept.
    reader.setScanRateReduction(0.6, 0.0);
    QSignalSpy started(&reader, &WatersConverterBase::convertStarted);
    QSignalSpy advanced(&reader, &WatersConverterBase::convertAdvanced);
    QSignalSpy finished(&reader, &WatersConverterBase::convertFinished);
    nolda::Acquisition acquisition;
    ASSERT_TRUE(reader.convert(fixture.path(), acquisition, true, 0, nolda::Mode::MSE, 0.0));

    ASSERT_EQ(started.size(), 1);
    // The start signal carries the message and the total step count.
    EXPECT_EQ(started[0], (QList<QVariant>{"converting: " + fixture.path(), 12u}));
    ASSERT_EQ(advanced.size(), 12);
    for (int i = 0; i < advanced.size(); ++i)
        EXPECT_EQ(advanced[i].at(0).toUInt(), unsigned(i + 1));
    EXPECT_EQ(finished.size(), 1);

    // Scans 1 and 3 of the first function and both of the second, three drift bins each.
    ASSERT_EQ(acquisition.scanGroups().size(), 2u);
    // The two kept scans of function 1, times three drift bins.
    EXPECT_EQ(acquisition.scanGroups().front().scans().size(), 6u);
    EXPECT_EQ(acquisition.scanGroups().back().scans().size(), 6u);
    // Two of the six scans read were discarded.
    EXPECT_DOUBLE_EQ(reader.discardedFraction(), 2.0 / 6.0);
    // Two entries, as many as the functions.
    EXPECT_EQ(reader.thresholds().size(), 2u);
}

TEST(WatersIonMobility, ADirectoryWithoutDriftFilesIsNoIonMobilityData)
{
    // The fixture has no drift section, so the directory holds no drift files.
    RawFixture fixture(R"({"functions": [{"scans": [{"rt": 1}]}]})", "plain.raw");
    WatersIMSDKMSeRawConverter reader;
    QSignalSpy started(&reader, &WatersConverterBase::convertStarted);
    testsupport::LogCapture log;
    nolda::Acquisition acquisition;
    EXPECT_FALSE(reader.convert(fixture.path(), acquisition, false, 0, nolda::Mode::MSE, 0.0));
    EXPECT_EQ(log.problemLines(), QStringList({"ERROR No CDT file. Not a Ion Mobility file"}));
    // The check fails before any start is announced.
    EXPECT_EQ(started.size(), 0);
}

TEST(WatersIonMobility, ASecondConversionStartsAfresh)
{
    RawFixture fixture(kDirectory, "ims.raw");
    WatersIMSDKMSeRawConverter reader;
    nolda::Acquisition acquisition;
    ASSERT_TRUE(reader.convert(fixture.path(), acquisition, false, 0, nolda::Mode::MSE, 0.0));
    // The spy is attached only now, so it sees the second conversion alone.
    QSignalSpy advanced(&reader, &WatersConverterBase::convertAdvanced);
    ASSERT_TRUE(reader.convert(fixture.path(), acquisition, false, 0, nolda::Mode::MSE, 0.0));

    ASSERT_FALSE(advanced.isEmpty());
    EXPECT_EQ(advanced.front().at(0).toUInt(), 1u);
    // The same acquisition is reused and still holds two groups, not four, so the second
    // conversion replaces what the first wrote.
    EXPECT_EQ(acquisition.scanGroups().size(), 2u);
    EXPECT_EQ(reader.thresholds().size(), 2u);
    std::vector<int32_t> ids;
    for (const auto& scan : acquisition.scanGroups().front().scans())
        ids.push_back(scan->id());
    // No scan-rate reduction is set here, so all 4 scans times 3 bins are kept, and ids start
    // again from 1.
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

}  // namespace
