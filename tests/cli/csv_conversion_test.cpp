// CSV spectra files converted by the built program and read back from the document: the synthetic
// eight-scan DDS layout, the MS/MS scan under the apex scan, the run settings stored with the
// acquisition, the reader's warnings and failures as a user sees them, and the bundled sample.
#include "conversion_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using conversion::describe;
using conversion::ventrel;
using testsupport::queryRows;
using testsupport::queryValue;

// Paths point into the "csv" folder of the test data directory.
QString csvFixture(const QString& name)
{
    return testsupport::testDataDir() + "/csv/" + name;
}

// Each test converts into out.db inside its own temporary folder, with that folder as the working
// directory.
class CsvConversion : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // output is fixed in SetUp, so rows() and the queryValue calls all read the same document.
        output = dir.filePath("out.db");
    }
    // The options replace the default "-m DDS" entirely, so a caller passing its own options must
    // include "-m" itself.
    conversion::Run convert(const QString& input, const QStringList& options = {"-m", "DDS"})
    {
        return ventrel(options + QStringList{input, output}, dir.path());
    }
    QStringList rows(const QString& sql) const { return queryRows(output, sql); }

    // "scan_index|m/z|signal" of the points of every scan, in document order.
    static QString pointsQuery()
    {
        // Ordered by point id only, so the list shows the order in which points were stored across
        // all scans.
        return "SELECT s.scan_index, m.mz, m.signal FROM ms_specdata m JOIN scans s ON s.id = m.scan_id ORDER BY m.id";
    }

    QTemporaryDir dir;
    QString output;
};

// Every MS scan's spectrum is the one of scan 2 scaled by the scan's factor; scans 1 and 8 are empty.
void expectRisingAndFallingFactors(const QString& document)
{
    // Each MS point is joined to scan 2's point with the same m/z, and the ratio is rounded to 4
    // places. When min equals max, the whole scan is scan 2 times one factor: 10 for scans 3 and
    // 6, and 50 for scan 4.
    const QString sql =
        "SELECT s.scan_index, count(*), min(round(m.signal / base.signal, 4)), max(round(m.signal / base.signal, 4)) "
        "FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
        "JOIN (SELECT b.mz, b.signal FROM ms_specdata b JOIN scans bs ON bs.id = b.scan_id WHERE bs.scan_index = 2) "
        "base ON base.mz = m.mz WHERE s.mass_spec_pos = 1 GROUP BY s.scan_index ORDER BY s.scan_index";
    // The inner join drops points whose m/z is not in scan 2. Expecting each count to equal scan
    // 2's count catches such points.
    const QString points = queryValue(document,
                                      "SELECT count(*) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
                                      "WHERE s.scan_index = 2");
    // If scan 2 had no points, the join would yield no rows and the factors would go unchecked.
    ASSERT_NE(points, "0");
    EXPECT_EQ(queryRows(document, sql),
              (QStringList{"2|" + points + "|1.0|1.0", "3|" + points + "|10.0|10.0", "4|" + points + "|50.0|50.0",
                           "6|" + points + "|10.0|10.0", "7|" + points + "|1.0|1.0"}));
    // Scans 1 and 8 must hold no points at all. The MS/MS scan 5 is left out of the factor check
    // by mass_spec_pos = 1.
    EXPECT_EQ(queryValue(document,
                         "SELECT count(*) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
                         "WHERE s.scan_index IN (1, 8)"),
              "0");
}

TEST_F(CsvConversion, ProfileSpectraBecomeTheEightScanDdsLayout)
{
    const QString input = csvFixture("profile_spectra.csv");
    // The row below shows where each option lands: "-s" in solution, "-d" in device and "-t" in
    // time.
    const auto run = convert(input, {"-m", "DDS", "-s", "SAMPLE", "-d", "Thermo Orbitrap", "-t", "12.5"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.problems().isEmpty());

    // The name is the input path exactly as passed, here the full fixture path.
    EXPECT_EQ(rows("SELECT id, name, mode, device, solution, time FROM acquisitions"),
              QStringList{"1|" + input + "|DDS|Thermo Orbitrap|SAMPLE|12.5"});
    // A single DDS group, indexed 0 for this input.
    EXPECT_EQ(rows("SELECT g.scan_group_index, t.type, t.energy FROM scan_groups g JOIN scan_group_types t ON "
                   "t.scan_group_id = g.id"),
              QStringList{"0|DDS|0.0"});
    // Depth first: the MS/MS scan 5 follows its parent, the apex scan 4, at 3.1 minutes.
    EXPECT_EQ(rows("SELECT scan_index, time, mass_spec_pos FROM scans ORDER BY id"),
              (QStringList{"1|0.0|1", "2|1.0|1", "3|2.0|1", "4|3.0|1", "5|3.1|2", "6|4.0|1", "7|5.0|1", "8|6.0|1"}));
    // The inner join on the parent would drop an orphan, so this row also proves that scan 5 has a
    // parent.
    EXPECT_EQ(rows("SELECT s.scan_index, d.precursor_mz, p.scan_index, d.collision_energy FROM msms_scandata d "
                   "JOIN scans s ON s.id = d.scan_id JOIN scans p ON p.id = d.parent_scan_id"),
              QStringList{"5|445.12|4|0.0"});

    expectRisingAndFallingFactors(output);
    // One centroid per profile peak.
    EXPECT_EQ(rows("SELECT round(m.mz, 2) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 2 "
                   "ORDER BY m.mz"),
              (QStringList{"300.15", "450.25"}));
    // The MS/MS scan's profile is centroided the same way as the MS scans.
    EXPECT_EQ(rows("SELECT round(m.mz, 2) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 5 "
                   "ORDER BY m.mz"),
              (QStringList{"150.1", "260.1"}));
}

TEST_F(CsvConversion, CentroidPointsQuotedFieldsAndWarnings)
{
    const auto run = convert(csvFixture("quoted_fields.csv"));
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(run.problems(),
              (QStringList{"[WARNING] Unable to parse signal for line: 4 '\"300.25\",\"1\"\"5\"', skipping it",
                           "[WARNING] Unable to parse time for line: 7 '\"1,5\",2', skipping it"}));
    // The factors match expectRisingAndFallingFactors: 12 becomes 120 (×10) and 600 (×50), then
    // falls back to 120 and 12.
    EXPECT_EQ(rows(pointsQuery()), (QStringList{"2|300.5|12.0", "2|400.75|8.0", "3|300.5|120.0", "3|400.75|80.0",
                                                "4|300.5|600.0", "4|400.75|400.0", "5|150.125|40.0", "6|300.5|120.0",
                                                "6|400.75|80.0", "7|300.5|12.0", "7|400.75|8.0"}));
    EXPECT_EQ(rows("SELECT precursor_mz FROM msms_scandata"), QStringList{"612.5"});
}

TEST_F(CsvConversion, CentroidSectionInForceAtTheEndDropsTheProfilePoints)
{
    const auto run = convert(csvFixture("centroid_last.csv"));
    ASSERT_EQ(run.status, 0) << describe(run);
    // Scan 2 keeps only its two centroid m/z values. The profile points are gone.
    EXPECT_EQ(rows("SELECT m.mz FROM ms_specdata m JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 2"),
              (QStringList{"150.5", "154.5"}));
    // A negative signal such as -4.0 is stored as it is.
    EXPECT_EQ(rows("SELECT m.mz, m.signal FROM ms_specdata m JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 5"),
              (QStringList{"80.25|9.0", "90.75|-4.0"}));
    EXPECT_EQ(rows("SELECT precursor_mz FROM msms_scandata"), QStringList{"512.25"});
    expectRisingAndFallingFactors(output);
}

TEST_F(CsvConversion, UnreadablePrecursorFailsWithItsChainOfMessagesAndNoDocument)
{
    const auto run = convert(csvFixture("bad_precursor.csv"));
    EXPECT_EQ(run.status, 1);
    // The parse error comes first, followed by the scan-group, input and CSV messages, in that
    // order.
    EXPECT_EQ(run.problems(),
              (QStringList{"[ERROR] Unable to parse precursor mz for line: 4 'PRECURSOR MZ,not-a-number'",
                           "[ERROR] Unable to convert scan group", "[ERROR] Error during input file conversion",
                           "[ERROR] Error during CSV file conversion"}));
    // A failed conversion leaves no document at the output path.
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(CsvConversion, RadioMeasurementIsNotReadForCsvSpectra)
{
    // CSV spectra have no time axis of their own to put a radio trace beside: -M is not read.
    const auto run =
        convert(csvFixture("no_keywords.csv"), {"-m", "DDS", "-M", testsupport::testDataDir() + "/radio/comma.csv"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // The radio file given with "-M" produces no radio_acquisitions row.
    EXPECT_EQ(queryValue(output, "SELECT count(*) FROM radio_acquisitions"), "0");
}

TEST_F(CsvConversion, BundledSampleConvertsWithTheReadmeCommand)
{
    // The README's command, run from the top of the source tree.
    const auto run = ventrel({"-m", "DDS", "samples/spectra.csv", output}, testsupport::sourceDir());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.problems().isEmpty());
    EXPECT_EQ(rows("SELECT name, mode FROM acquisitions"), QStringList{"samples/spectra.csv|DDS"});
    EXPECT_EQ(queryValue(output, "SELECT count(*) FROM scans"), "8");
    // The summary the README shows.
    EXPECT_EQ(rows("SELECT s.scan_index, s.time, s.mass_spec_pos AS level, count(m.id) AS points, "
                   "printf('%.1f', max(m.signal)) AS base_peak FROM scans s LEFT JOIN ms_specdata m ON "
                   "m.scan_id = s.id GROUP BY s.id ORDER BY s.id"),
              (QStringList{"1|0.0|1|0|0.0", "2|1.0|1|6|4287.5", "3|2.0|1|6|42875.4", "4|3.0|1|6|214377.1",
                           "5|3.1|2|5|1545.1", "6|4.0|1|6|42875.4", "7|5.0|1|6|4287.5", "8|6.0|1|0|0.0"}));
    EXPECT_EQ(rows("SELECT s.scan_index, d.precursor_mz, p.scan_index AS parent_scan FROM msms_scandata d "
                   "JOIN scans s ON s.id = d.scan_id JOIN scans p ON p.id = d.parent_scan_id"),
              QStringList{"5|445.12|4"});
    // Scan 4's largest peak, 214377.1, sits at 445.12, the precursor m/z of scan 5.
    EXPECT_EQ(rows("SELECT s.scan_index, printf('%.2f', m.mz), printf('%.1f', m.signal) FROM ms_specdata m "
                   "JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 4 ORDER BY m.mz"),
              (QStringList{"4|195.09|74207.5", "4|301.14|39165.1", "4|445.12|214377.1", "4|446.12|59778.2",
                           "4|447.12|15666.0", "4|623.28|26384.9"}));
    // The MS/MS scan's highest m/z, 445.12, equals its precursor.
    EXPECT_EQ(rows("SELECT printf('%.2f', m.mz) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
                   "WHERE s.scan_index = 5 ORDER BY m.mz"),
              (QStringList{"105.07", "149.02", "263.09", "327.08", "445.12"}));
    expectRisingAndFallingFactors(output);
}

}  // namespace
