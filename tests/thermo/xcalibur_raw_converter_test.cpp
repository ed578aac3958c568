// XCaliburRawConverter on its own: its progress signals, what a failure leaves behind, a reader used
// for a second file, and the inquiry.
#include "readers/thermo/xcalibur_raw_converter.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/scan_group.h"
#include "support/log_capture.h"
#include "vemo/thermo_store_fixture.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

#include "diag/exceptions.h"

namespace {

// Three MS scans at levels 1, 2 and 1, plus two UV scans: five steps with UV read, three without.
const char* const kThreeScansTwoUV = R"({"ms_scans": [
    {"level": 1, "mz": [100], "intensity": [1]},
    {"level": 2, "precursors": [100], "energies": [0]},
    {"level": 1, "mz": [200], "intensity": [2]}],
  "uv_scans": [{"time": 1, "points": [[200, 1]]}, {"time": 2, "points": [[200, 2]]}]})";

// The first argument of each captured signal, in emission order.
QList<unsigned> positions(const QSignalSpy& spy)
{
    QList<unsigned> values;
    for (const QList<QVariant>& arguments : spy)
        values << arguments.at(0).toUInt();
    return values;
}

TEST(XCaliburRawConverter, SignalsCountMSThenUVScans)
{
    const ThermoStoreFixture raw(kThreeScansTwoUV);
    orvo::XCaliburRawConverter reader;
    QSignalSpy started(&reader, &orvo::XCaliburRawConverter::convertStarted);
    QSignalSpy advanced(&reader, &orvo::XCaliburRawConverter::convertAdvanced);
    QSignalSpy finished(&reader, &orvo::XCaliburRawConverter::convertFinished);
    nolda::Acquisition acquisition;
    ASSERT_TRUE(reader.convert(raw.path(), acquisition, true, nolda::Solution::Sample, nolda::Mode::DDS, 2.5, -1));
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), "converting: " + raw.path());
    // The total announced at the start is 3 MS scans plus 2 UV scans.
    EXPECT_EQ(started.at(0).at(1).toUInt(), 5u);
    // One advance per scan, numbered from 1, with the MS scans before the UV scans.
    EXPECT_EQ(positions(advanced), (QList<unsigned>{1, 2, 3, 4, 5}));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(acquisition.solution(), nolda::Solution::Sample);
    EXPECT_EQ(acquisition.incubationTime(), 2.5);

    // Without UV the UV scans are neither counted nor read.
    nolda::Acquisition withoutUV;
    // Only the start spy is cleared; the advance spy keeps the first run's signals and is not
    // checked again.
    started.clear();
    ASSERT_TRUE(reader.convert(raw.path(), withoutUV, false, 0, nolda::Mode::DDS, 0.0, -1));
    EXPECT_EQ(started.at(0).at(1).toUInt(), 3u);
    EXPECT_TRUE(withoutUV.uvScanGroups().empty());
}

TEST(XCaliburRawConverter, FailuresEndWithoutTheFinishedSignal)
{
    const ThermoStoreFixture aborting(R"({"ms_scans": [{"level": 1}, {"level": 0}]})");
    const ThermoStoreFixture failing(
        R"({"ms_scans": [{"level": 1}], "failures": [{"operation": "ms_scan", "message": "bad sector"}]})");
    orvo::XCaliburRawConverter reader;
    QSignalSpy advanced(&reader, &orvo::XCaliburRawConverter::convertAdvanced);
    QSignalSpy finished(&reader, &orvo::XCaliburRawConverter::convertFinished);
    nolda::Acquisition acquisition;
    // The level-0 scan makes convert throw after the level-1 scan before it has been counted.
    EXPECT_THROW(reader.convert(aborting.path(), acquisition, false, 0, nolda::Mode::DDS, 0.0, -1), orvo::Abort);
    EXPECT_EQ(positions(advanced), QList<unsigned>{1});

    // The capture begins after the aborting call, so only the second call's errors are seen.
    testsupport::LogCapture log;
    EXPECT_FALSE(reader.convert(failing.path(), acquisition, false, 0, nolda::Mode::DDS, 0.0, -1));
    // The failure reported by the store is logged with the "vemo exception: " prefix, and convert
    // returns false instead of throwing.
    EXPECT_EQ(log.errors(), QStringList{"vemo exception: bad sector"});
    // Neither the thrown nor the failed conversion emitted the finished signal.
    EXPECT_EQ(finished.size(), 0);
}

TEST(XCaliburRawConverter, ASecondFileFindsNoParentsInTheFirst)
{
    const ThermoStoreFixture first(kThreeScansTwoUV);
    const ThermoStoreFixture second(R"({"ms_scans": [{"level": 2, "precursors": [100], "energies": [0]}]})");
    orvo::XCaliburRawConverter reader;
    nolda::Acquisition earlier;
    ASSERT_TRUE(reader.convert(first.path(), earlier, false, 0, nolda::Mode::DDS, 0.0, -1));
    testsupport::LogCapture log;
    nolda::Acquisition acquisition;
    // Unlike the text reader, the lone level-2 scan gives a warning, not an abort. The first
    // file's MS scans are not used as parents, so the scan is stored at the top of the group with
    // no parent.
    ASSERT_TRUE(reader.convert(second.path(), acquisition, false, 0, nolda::Mode::DDS, 0.0, -1));
    EXPECT_EQ(log.warnings(), QStringList{"No parent scan available for scan: 1"});
    ASSERT_EQ(acquisition.scanGroups().size(), 1u);
    ASSERT_EQ(acquisition.scanGroups().front().scans().size(), 1u);
    EXPECT_EQ(acquisition.scanGroups().front().scans().front()->parent(), nullptr);
}

TEST(XCaliburRawConverter, InquiryReportsTheDeviceOrFailsWithTheLibrarysText)
{
    const ThermoStoreFixture ionTrap(R"({"instrument_model": 16})");
    orvo::XCaliburRawConverter reader;
    int32_t device = nolda::Device::None;
    ASSERT_TRUE(reader.inquire(ionTrap.path(), device));
    EXPECT_EQ(device, nolda::Device::ThermoIonTrap);

    testsupport::LogCapture log;
    device = nolda::Device::None;
    EXPECT_FALSE(reader.inquire(ionTrap.tempPath("missing.raw"), device));
    // A failed inquiry leaves the device argument as it was.
    EXPECT_EQ(device, nolda::Device::None);
    // The logged text joins the library's message, which names the path, with the system's reason.
    EXPECT_EQ(log.errors(), QStringList{"vemo exception: Unable to open Thermo raw file " +
                                        ionTrap.tempPath("missing.raw") + ": No such file or directory"});
}

}  // namespace
