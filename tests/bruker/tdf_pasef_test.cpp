// PASEF precursors: which mobility scans a precursor's spectrum is made of (ScanNumEnd is exclusive,
// as everywhere in the format) and which MS scan it hangs below (scan ScanNumber of its Parent frame,
// of the same polarity, or none).
#include "tdf_test_support.h"

#include "model/enumerations.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

using namespace tdftest;
using tdfgen::MsMsType;

namespace {

constexpr uint32_t kScans = 10;

class PasefRun : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Converts in DDS mode and returns "m/z values of the spectrum|parent scan_index" per MS/MS scan,
    // in the order of the PASEF rows; the m/z values are rounded to whole numbers.
    QStringList msmsScans(tdfgen::TdfWriter& writer)
    {
        writer.finish();
        const Conversion converted =
            convertAndExport(QString::fromStdString(writer.directory()), nolda::Mode::DDS, dir.filePath("out.db"));
        EXPECT_TRUE(converted.ok);
        EXPECT_TRUE(converted.errors().empty());
        return converted.rows(
            "SELECT (SELECT coalesce(group_concat(mz, ' '), '') FROM (SELECT CAST(round(d.mz) AS INTEGER) AS mz FROM "
            "ms_specdata d WHERE d.scan_id = s.id ORDER BY d.mz)), coalesce(p.scan_index, 0) FROM msms_scandata m JOIN "
            "scans s ON s.id = m.scan_id LEFT JOIN scans p ON p.id = m.parent_scan_id ORDER BY s.scan_index");
    }

    QTemporaryDir dir;
};

// Scan k of every frame holds one peak at m/z 400 + k, so a spectrum names the scans it was made of.
tdfgen::FramePeaks onePeakPerScan(const tdfgen::TdfWriter& writer)
{
    std::vector<TofPeak> peaks;
    for (uint32_t k = 0; k < kScans; ++k)
        peaks.emplace_back(k, writer.tofIndexForMz(400.0 + k), 10 + k);
    return framePeaks(kScans, peaks);
}

TEST_F(PasefRun, SpectrumIsMadeOfScansBeginToEndExcluded)
{
    tdfgen::TdfWriter writer(dir.filePath("ranges.d").toStdString());
    writer.addFrame(frameInfo(MsMsType::MS1, 60.0), onePeakPerScan(writer));
    writer.addFrame(frameInfo(MsMsType::PASEF, 60.1), onePeakPerScan(writer));
    addPrecursor(writer, 2, 1, 500.0, 3, 6, 4.0, 1);
    addPrecursor(writer, 2, 2, 500.0, 4, 5, 4.0, 1);
    addPrecursor(writer, 2, 3, 500.0, 7, 7, 7.0, 1);       // begin = end: that one scan
    addPrecursor(writer, 2, 4, 500.0, 8, kScans, 8.0, 1);  // ends at the scan count: up to the last scan
    EXPECT_EQ(msmsScans(writer), (QStringList{"403 404 405|5", "404|5", "407|8", "408 409|9"}));
}

TEST_F(PasefRun, PrecursorHangsBelowScanNumberOfItsParentFrameOrNowhere)
{
    tdfgen::TdfWriter writer(dir.filePath("parents.d").toStdString());
    writer.addFrame(frameInfo(MsMsType::MS1, 60.0), onePeakPerScan(writer));       // ids 1 … 10
    writer.addFrame(frameInfo(MsMsType::MS1, 60.1, '-'), onePeakPerScan(writer));  // ids 11 … 20
    writer.addFrame(frameInfo(MsMsType::MS1, 60.2), framePeaks(5, {}));            // ids 21 … 25
    writer.addFrame(frameInfo(MsMsType::PASEF, 60.3), onePeakPerScan(writer));
    // Each row takes one scan of its own (rows of a frame differ in ScanNumBegin), so only the parents
    // tell them apart.
    addPrecursor(writer, 4, 1, 500.0, 1, 1, 7.0, 1);   // scan 7 of frame 1
    addPrecursor(writer, 4, 2, 500.0, 2, 2, 0.4, 1);   // rounded to scan 0
    addPrecursor(writer, 4, 3, 500.0, 3, 3, 8.5, 1);   // halves round up: scan 9
    addPrecursor(writer, 4, 4, 500.0, 4, 4, 3.0, 2);   // frame 2 is negative, the precursor positive
    addPrecursor(writer, 4, 5, 500.0, 5, 5, 7.0, 3);   // frame 3 has no scan 7
    addPrecursor(writer, 4, 6, 500.0, 6, 6, 2.0, 4);   // a PASEF frame makes no MS scans
    addPrecursor(writer, 4, 7, 500.0, 7, 7, 2.0, 99);  // no such frame
    EXPECT_EQ(msmsScans(writer), (QStringList{"401|8", "402|1", "403|10", "404|0", "405|0", "406|0", "407|0"}));
}

}  // namespace
