// MSE conversions: MS scans in a low-energy group, diaPASEF scans in one group per collision energy
// (energies within 0.01 sharing one) with the window's isolation and group, PASEF scans in the group of
// energy 0; and a diaPASEF window table that cannot be read, which the conversion survives.
#include "tdf_test_support.h"

#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/bruker/tdf_converter.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace tdftest;
using tdfgen::MsMsType;

namespace {

constexpr uint32_t kScans = 20;

// Frame 1 MS1; frames 2 and 3 diaPASEF of window groups 1 and 2; frame 4 PASEF; frame 5 MS1.
// Window ends are exclusive. Group 1: scans 0 … 4 at 25 eV, 5 … 14 at 35 eV; group 2: scans 0 … 4 at
// 25.005 eV.
QString writeMseRun(const QString& path)
{
    tdfgen::TdfWriter writer(path.toStdString());
    const uint32_t tof = writer.tofIndexForMz(500.0);
    writer.addDiaWindowGroup(1, {{0, 5, 500.0, 25.0, 25.0}, {5, 15, 700.0, 20.0, 35.0}});
    writer.addDiaWindowGroup(2, {{0, 5, 600.0, 30.0, 25.005}});
    writer.addFrame(frameInfo(MsMsType::MS1, 60.0), framePeaks(kScans, {{3, tof, 30}}));
    writer.addFrame(frameInfo(MsMsType::DiaPASEF, 60.1), framePeaks(kScans, {{2, tof, 40}, {12, tof, 41}}));
    writer.addDiaFrame(2, 1);
    writer.addFrame(frameInfo(MsMsType::DiaPASEF, 60.2), framePeaks(kScans, {{4, tof, 50}}));
    writer.addDiaFrame(3, 2);
    writer.addFrame(frameInfo(MsMsType::PASEF, 60.3), framePeaks(kScans, {{6, tof, 60}}));
    addPrecursor(writer, 4, 1, 500.0, 6, 6, 6.0, 1, 30.0);
    writer.addFrame(frameInfo(MsMsType::MS1, 60.4), framePeaks(kScans, {{3, tof, 70}}));
    writer.finish();
    return path;
}

class MseRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QTemporaryDir dir;
};

TEST_F(MseRun, ScansAreGroupedByCollisionEnergy)
{
    const QString path = writeMseRun(dir.filePath("mse.d"));
    const Conversion converted = convertAndExport(path, nolda::Mode::MSE, dir.filePath("out.db"));
    ASSERT_TRUE(converted.ok);
    EXPECT_TRUE(converted.errors().empty());

    // Group, type, energy, its scans (index:chunk), its chunk count.
    const QStringList groups = converted.rows(
        "SELECT g.scan_group_index, t.type, t.energy, (SELECT coalesce(group_concat(s.scan_index || ':' || "
        "s.scan_group_chunk_index, ' '), '') FROM (SELECT * FROM scans WHERE scan_group_id = g.id ORDER BY "
        "scan_index) s), "
        "(SELECT count(*) FROM scan_group_chunks c WHERE c.scan_group_id = g.id) "
        "FROM scan_groups g JOIN scan_group_types t ON t.scan_group_id = g.id ORDER BY g.scan_group_index");
    EXPECT_EQ(groups, (QStringList{
                          // MS scans of frames 1 and 5 (ids 1 … 20, 62 … 81), the PASEF scan (61) below its
                          // parent (listed with it), and the chunks of frame 1
                          "1|Chunk IM Low-Energy MS|0.0|" +
                              [] {
                                  QStringList ids;
                                  for (int i = 1; i <= 20; ++i)
                                      ids << QString("%1:%1").arg(i);
                                  ids << "61:0";
                                  for (int i = 62; i <= 81; ++i)
                                      ids << QString("%1:%2").arg(i).arg(i - 61);
                                  return ids.join(' ');
                              }() +
                              "|20",
                          // frame 2 scans 0 … 4 (ids 21 … 25) and frame 3 scans 0 … 4 (ids 41 … 45)
                          "2|Chunk MZ IM MS|25.0|21:1 22:2 23:3 24:4 25:5 41:1 42:2 43:3 44:4 45:5|20",
                          "3|Chunk MZ IM MS|35.0|26:6 27:7 28:8 29:9 30:10 31:11 32:12 33:13 34:14 35:15|20",
                          "4|Chunk MZ IM MS|0.0||0",
                      }));
    EXPECT_EQ(converted.rows("SELECT s.scan_index, m.precursor_mz, m.precursor_width_min, m.precursor_width_max, "
                             "m.collision_energy, m.msms_group, m.activation, m.parent_scan_id FROM msms_scandata m "
                             "JOIN scans s ON s.id = m.scan_id WHERE s.scan_index IN (21, 25, 26, 45, 61) ORDER BY 1"),
              (QStringList{"21|500.0|487.5|512.5|25.0|1|CID|0", "25|500.0|487.5|512.5|25.0|1|CID|0",
                           "26|700.0|690.0|710.0|35.0|1|CID|0", "45|600.0|585.0|615.0|25.005|2|CID|0",
                           // the PASEF scan: ScanNumber 6 of frame 1, which is MS scan 7
                           "61|500.0|0.0|0.0|30.0|-1|CID|7"}));
    // Scans 15 … 19 of frame 2 and 5 … 19 of frame 3 lie outside every window; MSE mode reads the
    // windows, so no closing count follows.
    std::vector<std::string> expected(5, "Unable to get Frame Window for frame: 2, skip it");
    expected.insert(expected.end(), 15, "Unable to get Frame Window for frame: 3, skip it");
    EXPECT_EQ(converted.warnings(), expected);
}

TEST_F(MseRun, UnreadableWindowTableIsReportedAndTheConversionGoesOn)
{
    const QString path = writeMseRun(dir.filePath("mse.d"));
    testsupport::execSql(path + "/analysis.tdf", "DROP TABLE DiaFrameMsMsWindows");
    const Conversion converted = convertAndExport(path, nolda::Mode::MSE, dir.filePath("out.db"));
    ASSERT_TRUE(converted.ok);
    const std::vector<std::string> infos = converted.infos();
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0], "Error executing query: no such table: DiaFrameMsMsWindows Unable to execute statement");
    EXPECT_EQ(infos[1],
              "Query text: SELECT Frame, DiaFrameMsMsInfo.WindowGroup, ScanNumBegin, ScanNumEnd, "
              "IsolationMz, IsolationWidth, CollisionEnergy from DiaFrameMsMsInfo, DiaFrameMsMsWindows "
              "WHERE DiaFrameMsMsInfo.WindowGroup = DiaFrameMsMsWindows.WindowGroup;");
    EXPECT_EQ(converted.errors(), std::vector<std::string>{"Unable to get DiaFrameMsMsWindows Info"});
    // Every diaPASEF scan is skipped; MS scans and the PASEF scan remain.
    EXPECT_EQ(converted.warnings().size(), 40u);
    EXPECT_EQ(converted.value("SELECT count(*) FROM scans"), "41");
    EXPECT_EQ(converted.value("SELECT count(*) FROM msms_scandata"), "1");
}

// A reader that converts a second acquisition goes on counting ids but takes nothing else from the
// first one: neither its diaPASEF windows nor its MS scans as parents.
TEST_F(MseRun, ReusedReaderCountsOnButForgetsTheEarlierAcquisition)
{
    const QString first = writeMseRun(dir.filePath("mse.d"));
    // Frame 1 MS1, frame 2 diaPASEF (no window tables of its own), frame 3 PASEF naming frame 5 as
    // parent: frame 5 of the first acquisition made MS scans, this one has none.
    const QString second = dir.filePath("dds.d");
    {
        tdfgen::TdfWriter writer(second.toStdString());
        const uint32_t tof = writer.tofIndexForMz(500.0);
        writer.addFrame(frameInfo(MsMsType::MS1, 70.0), framePeaks(kScans, {{3, tof, 30}}));
        writer.addFrame(frameInfo(MsMsType::DiaPASEF, 70.1), framePeaks(kScans, {{2, tof, 40}}));
        writer.addFrame(frameInfo(MsMsType::PASEF, 70.2), framePeaks(kScans, {{3, tof, 60}}));
        addPrecursor(writer, 3, 1, 500.0, 3, 3, 3.0, 5);
        writer.finish();
    }

    orvo::TdfConverter reader;
    // The first acquisition stays alive, so that a scan of it taken as parent would show.
    nolda::Acquisition earlier;
    ASSERT_TRUE(reader.convert(first, earlier, false, nolda::Solution::Sample, nolda::Mode::MSE, 0.0));
    const Conversion dds = convertAndExport(reader, second, nolda::Mode::DDS, dir.filePath("dds.db"));
    ASSERT_TRUE(dds.ok);
    EXPECT_TRUE(dds.errors().empty());

    // The first conversion used ids 1 … 81; frame 2 uses up 102 … 121.
    EXPECT_EQ(dds.value("SELECT min(scan_index) || ' ' || max(scan_index) || ' ' || count(*) FROM scans"), "82 122 21");
    // Every diaPASEF scan of frame 2 lies outside every window: the first acquisition's do not count.
    std::vector<std::string> expected(kScans, "Unable to get Frame Window for frame: 2, skip it");
    expected.push_back(
        "20 diaPASEF scans were skipped: their isolation windows are read in MSE mode only; convert "
        "with -m MSE to keep them");
    EXPECT_EQ(dds.warnings(), expected);
    EXPECT_EQ(dds.rows("SELECT s.scan_index, m.parent_scan_id FROM msms_scandata m JOIN scans s ON s.id = m.scan_id"),
              QStringList{"122|0"});
}

}  // namespace
