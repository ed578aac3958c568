// The Waters raw reader at its own interface: the thinning step, and the progress signals over several
// raw directories.
#include "masslynx/raw_fixture.h"
#include "model/acquisition.h"
#include "readers/waters/scan_rate_thinning.h"
#include "readers/waters/waters_sdk_dda_raw_converter.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <vector>

using namespace orvo;

namespace {

TEST(WatersThinning, StepIsTheRoundedRatioOfActualToDesiredRate)
{
    struct Case {
        int scans;
        double duration;
        ScanRateReduction reduction;
        int step;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases{
        {3000, 10.0, {60.0, 0.0}, 5},
        {100, 10.0, {5.0, 0.0}, 2},
        {10, 1.0, {4.0, 0.0}, 3},     // 2.5 rounds away from zero
        {10, 10.0, {4.0, 0.0}, 0},    // 0.25 rounds to 0: every scan kept
        {1, 10.0, {60.0, 0.0}, 0},    // a single scan
        {3000, 10.0, {0.0, 0.0}, 0},  // thinning off
        {3000, 10.0, {-5.0, 0.0}, 0},
        {3000, 0.0, {60.0, 0.0}, 0},  // empty time range: infinite ratio
        {3000, nan, {60.0, 0.0}, 0},
        {3000, -10.0, {60.0, 0.0}, 0},  // time range ending before it starts
        // The automatic rate, 201.7 − 45.6·ln(d), drops below 0 for runs over about 83 minutes.
        {3000, 100.0, {201.7, -45.6}, 0},
        {3000, 10.0, {201.7, -45.6}, int(std::round(300.0 / (201.7 - 45.6 * std::log(10.0))))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scans) + " scans over " + std::to_string(c.duration) + " min at " +
                     std::to_string(c.reduction.base) + " + " + std::to_string(c.reduction.logCoefficient) + " ln d");
        EXPECT_EQ(thinningStep(c.scans, c.duration, c.reduction), c.step);
    }
}

// Three MS scans, two MS/MS scans and two UV scans.
const char* const kDirectory = R"({"functions": [
  {"type": "TOF MS", "scans": [{"rt": 1.0, "masses": [500], "intensities": [10]},
                               {"rt": 2.0, "masses": [500], "intensities": [10]},
                               {"rt": 3.0, "masses": [500], "intensities": [10]}]},
  {"type": "TOFD", "scans": [{"rt": 1.5, "masses": [100], "intensities": [1]},
                             {"rt": 2.5, "masses": [100], "intensities": [1]}]},
  {"type": "DAD", "scans": [{"rt": 1.0, "masses": [254], "intensities": [1]},
                            {"rt": 2.0, "masses": [254], "intensities": [1]}]}
]})";

TEST(WatersProgress, EachDirectoryAnnouncesItsStepsAndThePositionCountsOn)
{
    RawFixture first(kDirectory, "a.raw");
    RawFixture second(kDirectory, "b.raw");
    WatersSDKDDARawConverter reader;
    QSignalSpy started(&reader, &WatersSDKConverter::convertStarted);
    QSignalSpy advanced(&reader, &WatersSDKConverter::convertAdvanced);
    QSignalSpy finished(&reader, &WatersSDKConverter::convertFinished);
    nolda::Acquisition acquisition;
    const QString paths = first.path() + "|" + second.path();
    ASSERT_TRUE(reader.convert(paths, acquisition, true, 0, nolda::Mode::DDS, 0.0, nolda::Device::WatersQTof));

    // 3 + 2 scans of mass spectra and 2 UV scans, each indexed once and read once.
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], (QList<QVariant>{"converting: " + first.path(), 14u}));
    EXPECT_EQ(started[1], (QList<QVariant>{"converting: " + second.path(), 14u}));
    ASSERT_EQ(advanced.size(), 28);
    for (int i = 0; i < advanced.size(); ++i)
        EXPECT_EQ(advanced[i].at(0).toUInt(), unsigned(i + 1));
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(acquisition.name(), paths);
    EXPECT_EQ(acquisition.uvScanGroups().size(), 1u);
    EXPECT_DOUBLE_EQ(reader.discardedFraction(), 0.0);
}

}  // namespace
