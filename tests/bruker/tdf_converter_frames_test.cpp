// The timsTOF reader on small written acquisitions, read back from the LC/MS document: MS scans of MS1
// frames with their mobility chunks, ids over the whole acquisition, PASEF precursors merged across
// their scans and hung below their parent, diaPASEF scans outside every window, the header and the
// progress signals.
#include "tdf_test_support.h"

#include "model/enumerations.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cmath>

using namespace tdftest;
using tdfgen::MsMsType;

namespace {

constexpr uint32_t kScans = 900;

using Point = std::vector<double>;
using Points = std::vector<Point>;

// MS1 frames 1 and 2 (900 scans each, a few peaks), PASEF frame 3 with two precursors, diaPASEF frame
// 4 (no windows are read in DDS mode) and MS1 frame 5 with 3 scans.
class DdsRun : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("run.d");
        tdfgen::TdfWriter writer(path.toStdString());
        mzA = writer.tofIndexForMz(600.0);
        mzB = tofIndexAtOffset(writer, 600.0, 0.008);
        mzC = writer.tofIndexForMz(700.0);
        mzD = tofIndexAtOffset(writer, 700.0, 0.008);
        mzE = writer.tofIndexForMz(800.0);
        for (uint32_t index : {mzA, mzB, mzC, mzD, mzE})
            mz[index] = writer.mzConverter().mz(index);
        for (uint32_t k = 0; k < kScans; ++k)
            k0.push_back(1.0 / writer.mobilityConverter().oneOverK0(k));

        writer.addFrame(frameInfo(MsMsType::MS1, 60.0),
                        framePeaks(kScans, {{0, mzA, 11}, {0, mzE, 12}, {899, mzC, 13}}));
        writer.addFrame(frameInfo(MsMsType::MS1, 66.0), framePeaks(kScans, {{99, mzA, 21}}));
        writer.addFrame(frameInfo(MsMsType::PASEF, 66.6),
                        framePeaks(kScans, {
                                               {100, mzC, 50},
                                               {100, mzD, 80},  // one scan, begin = end
                                               {200, mzA, 100},
                                               {201, mzB, 300},  // 0.008 apart, two scans
                                               {202, mzC, 50},
                                               {202, mzD, 80},    // 0.008 apart, one scan
                                               {203, mzE, 7},     // the last scan of the precursor
                                               {204, mzE, 1000},  // the row's (exclusive) ScanNumEnd
                                           }));
        addPrecursor(writer, 3, 1, 700.0, 100, 100, 100.0, 2);
        addPrecursor(writer, 3, 2, 600.0, 200, 204, 202.4, 99);
        writer.addFrame(frameInfo(MsMsType::DiaPASEF, 67.2), framePeaks(5, {{1, mzA, 5}}));
        writer.addFrame(frameInfo(MsMsType::MS1, 72.0), framePeaks(3, {{2, mzB, 9}}));
        writer.finish();
        converted = convertAndExport(path, nolda::Mode::DDS, dir.filePath("out.db"));
    }

    // "scan_index|mass_spec_pos|chunk" of every scan, by scan index.
    QStringList scans() const
    {
        return converted.rows(
            "SELECT scan_index, mass_spec_pos, scan_group_chunk_index FROM scans ORDER BY scan_index");
    }
    // (m/z, signal) of a scan's points, in stored order.
    Points points(int scanIndex) const
    {
        return converted.numbers(QString("SELECT d.mz, d.signal FROM ms_specdata d JOIN scans s ON s.id = d.scan_id "
                                         "WHERE s.scan_index = %1 ORDER BY d.id")
                                     .arg(scanIndex));
    }

    QTemporaryDir dir;
    QString path;
    uint32_t mzA = 0, mzB = 0, mzC = 0, mzD = 0, mzE = 0;
    std::map<uint32_t, double> mz;
    std::vector<double> k0;
    Conversion converted;
};

TEST_F(DdsRun, ConvertsAndAnnouncesEveryFrame)
{
    EXPECT_TRUE(converted.ok) << (converted.errors().empty() ? "" : converted.errors().back());
    EXPECT_EQ(converted.started, QStringList{"converting: " + path + "|5"});
    EXPECT_EQ(converted.advanced, (std::vector<unsigned>{1, 2, 3, 4, 5}));
    EXPECT_EQ(converted.finished, 1);
    EXPECT_EQ(converted.rows("SELECT name, mode, device, solution, time FROM acquisitions"),
              QStringList{path + "|DDS|Bruker Q-TOF|SAMPLE|2.5"});
    EXPECT_EQ(converted.rows("SELECT scan_group_index, type FROM scan_groups g JOIN scan_group_types t ON "
                             "t.scan_group_id = g.id"),
              QStringList{"1|DDS"});
}

TEST_F(DdsRun, FirstFrameGivesNineHundredScansNamedByTheirMobilityChunk)
{
    const QStringList rows = converted.rows(
        "SELECT scan_index, time, mass_spec_pos, polarity, ionization, analyzer, type, scan_group_chunk_index "
        "FROM scans WHERE time = 1.0 ORDER BY scan_index");
    ASSERT_EQ(rows.size(), int(kScans));
    for (uint32_t k = 0; k < kScans; ++k)
        ASSERT_EQ(rows[k], QString("%1|1.0|1|+|ESI|TOF|FULL|%2").arg(k + 1).arg(k + 1));

    // One IM chunk per scan, from the K0 of the scan before to the scan's own.
    EXPECT_EQ(converted.rows("SELECT DISTINCT type FROM scan_group_chunks"), QStringList{"IM"});
    const Points chunks = converted.numbers("SELECT chunk_index, min, max FROM scan_group_chunks ORDER BY id");
    ASSERT_EQ(chunks.size(), kScans);
    for (uint32_t k = 0; k < kScans; ++k)
        ASSERT_EQ(chunks[k], (std::vector<double>{k + 1.0, k == 0 ? 0.0 : k0[k - 1], k0[k]})) << "chunk " << k + 1;
    EXPECT_GT(k0[1], k0[0]);  // K0 rises with the scan number (1/K0 falls)

    EXPECT_EQ(points(1), (Points{Point{mz[mzA], 11}, Point{mz[mzE], 12}}));
    EXPECT_EQ(points(900), (Points{Point{mz[mzC], 13}}));
    EXPECT_TRUE(points(2).empty());
}

TEST_F(DdsRun, IdsRunOverTheWholeAcquisition)
{
    const QStringList all = scans();
    // 1800 MS scans, 2 PASEF scans, 5 ids used up by diaPASEF scans without a window, 3 MS scans.
    ASSERT_EQ(all.size(), 1805);
    EXPECT_EQ(all[900], "901|1|1");  // frame 2 goes on after frame 1
    EXPECT_EQ(all[1799], "1800|1|900");
    EXPECT_EQ(all[1800], "1801|2|101");
    EXPECT_EQ(all[1801], "1802|2|203");
    EXPECT_EQ(all[1802], "1808|1|1");  // frame 5 after the skipped diaPASEF ids 1803 … 1807
    EXPECT_EQ(all[1804], "1810|1|3");
    EXPECT_EQ(converted.value("SELECT time FROM scans WHERE scan_index = 1808"), "1.2");
}

TEST_F(DdsRun, PrecursorOfOneScanKeepsItsPeaksUnmerged)
{
    // 0.008 apart in the same scan, taken as they are.
    EXPECT_EQ(points(1801), (Points{Point{mz[mzC], 50}, Point{mz[mzD], 80}}));
    EXPECT_EQ(converted.rows("SELECT precursor_mz, collision_energy, activation, precursor_width_min, "
                             "precursor_width_max, msms_group FROM msms_scandata m JOIN scans s ON s.id = m.scan_id "
                             "WHERE s.scan_index = 1801"),
              QStringList{"700.0|25.0|CID|0.0|0.0|-1"});
}

TEST_F(DdsRun, PeaksOfDifferentScansMergeButNotPeaksOfOneScan)
{
    const double merged = (mz[mzA] * 100 + mz[mzB] * 300) / 400.0;
    ASSERT_NEAR(mz[mzB] - mz[mzA], 0.008, 0.0005);
    ASSERT_NEAR(mz[mzD] - mz[mzC], 0.008, 0.0005);
    const Points rows = points(1802);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (Point{merged, 400}));
    // Scan 202: the more intense peak seeds a point of its own, the other one a later point.
    EXPECT_EQ(rows[1], (Point{mz[mzC], 50}));
    EXPECT_EQ(rows[2], (Point{mz[mzD], 80}));
    // Scan 203 is the last one taken: ScanNumEnd (204) is exclusive.
    EXPECT_EQ(rows[3], (Point{mz[mzE], 7}));
}

TEST_F(DdsRun, PrecursorHangsBelowTheMsScanOfItsParentFrameAndScan)
{
    // Precursor 1: parent frame 2, ScanNumber 100 -> the MS scan made from scan 100 of frame 2 (its
    // 101st scan, in chunk 101, as the MS/MS scan itself).
    EXPECT_EQ(converted.rows("SELECT p.scan_index, p.scan_group_chunk_index, p.time, c.scan_group_chunk_index FROM "
                             "msms_scandata m JOIN scans c ON c.id = m.scan_id JOIN scans p ON p.id = "
                             "m.parent_scan_id WHERE c.scan_index = 1801"),
              QStringList{"1001|101|1.1|101"});
    // Precursor 2 names frame 99, which made no scans: an orphan.
    EXPECT_EQ(converted.value("SELECT m.parent_scan_id FROM msms_scandata m JOIN scans c ON c.id = m.scan_id "
                              "WHERE c.scan_index = 1802"),
              "0");
}

TEST_F(DdsRun, DiaPasefScansWithoutAWindowAreWarnedAndSkipped)
{
    std::vector<std::string> expected(5, "Unable to get Frame Window for frame: 4, skip it");
    expected.push_back(
        "5 diaPASEF scans were skipped: their isolation windows are read in MSE mode only; convert "
        "with -m MSE to keep them");
    EXPECT_EQ(converted.warnings(), expected);
    EXPECT_EQ(converted.value("SELECT count(*) FROM scans WHERE abs(time - 1.12) < 1e-9"), "0");
}

}  // namespace
