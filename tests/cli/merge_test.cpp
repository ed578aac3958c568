// SQLITE_MERGE from the command line: documents converted by the program merged into one, every
// reference of the second document shifted past the first; failures end with status 1.
#include "conversion_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using conversion::describe;
using conversion::ventrel;
using testsupport::queryRows;
using testsupport::queryValue;

// Each test starts from two documents converted in SetUp: a.db from a CSV file, and b.db from an
// export text with a radio trace.
class Merge : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const QString csv = testsupport::testDataDir() + "/csv/";
        // a.db keeps the default solution and has one compound name, "first", to tell its rows
        // apart after the merge.
        ASSERT_EQ(
            ventrel({"-m", "DDS", "-i", "Compound_Name:first", csv + "quoted_fields.csv", "a.db"}, dir.path()).status,
            0);
        // b.db is a BLANK with compound name "second" and a radio trace read from a
        // comma-separated file.
        ASSERT_EQ(ventrel({"-m", "DDS", "-s", "BLANK", "-i", "Compound_Name:second", "-M",
                           testsupport::testDataDir() + "/radio/comma.csv", xcalibur(), "b.db"},
                          dir.path())
                      .status,
                  0);
    }
    // A two-scan Xcalibur export, so that the second document carries a radio trace.
    QString xcalibur()
    {
        const QString path = dir.filePath("run.txt");
        // Two scans, where the second is an MS/MS scan whose precursor 500.5 matches the first
        // scan's mass. The acquisition name is expected to come out as run07 from acqui_file.
        testsupport::writeTextFile(path,
                                   "RunHeaderInfo\nacqui_file = C:\\data\\run07\n"
                                   "ScanHeader # 1\nstart_time = 0.5, end_time = 0.0\nPrecursor Mass = \n"
                                   "Packet # 0, intensity = 10, mass/position = 500.5\n"
                                   "ScanHeader # 2\nstart_time = 0.6, end_time = 0.0\n"
                                   "Precursor Mass = 500.5000 \n"
                                   "Packet # 0, intensity = 20, mass/position = 200.5\n");
        return path;
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// The second document's acquisition, scan group, scan, parent-scan and radio ids must all move
// past those of the first.
TEST_F(Merge, TwoDocumentsBecomeOneWithEveryReferenceShifted)
{
    // The inputs come first, in merge order, and the last argument is the output.
    const auto run = ventrel({"SQLITE_MERGE", "a.db", "b.db", "merged.db"}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.problems().isEmpty());
    const QString merged = path("merged.db");

    // The first acquisition is named by the CSV path as it was given, and the second by the name
    // taken from the export header.
    EXPECT_EQ(queryRows(merged, "SELECT id, name, solution FROM acquisitions ORDER BY id"),
              (QStringList{"1|" + testsupport::testDataDir() + "/csv/quoted_fields.csv|", "2|run07|BLANK"}));
    EXPECT_EQ(queryRows(merged, "SELECT acquisition_id, key, value FROM acq_info ORDER BY id"),
              (QStringList{"1|Compound_Name|first", "2|Compound_Name|second"}));
    // 8 scans of the first document, then the 2 of the second with their group's id shifted.
    EXPECT_EQ(queryRows(merged,
                        "SELECT g.acquisition_id, count(s.id), min(s.id), max(s.id) FROM scans s "
                        "JOIN scan_groups g ON g.id = s.scan_group_id GROUP BY g.id ORDER BY g.id"),
              (QStringList{"1|8|1|8", "2|2|9|10"}));
    // Every MS/MS scan points at a parent of its own acquisition.
    EXPECT_EQ(queryRows(merged,
                        "SELECT d.scan_id, d.parent_scan_id, d.precursor_mz, g.acquisition_id FROM "
                        "msms_scandata d JOIN scans p ON p.id = d.parent_scan_id JOIN scan_groups g ON "
                        "g.id = p.scan_group_id ORDER BY d.scan_id"),
              (QStringList{"5|4|612.5|1", "10|9|500.5|2"}));
    // Every point still belongs to a scan, and their number is the sum of both documents.
    const int points = queryValue(path("a.db"), "SELECT count(*) FROM ms_specdata").toInt() +
                       queryValue(path("b.db"), "SELECT count(*) FROM ms_specdata").toInt();
    // The join counts only points whose scan id still exists, so a point left pointing at an
    // unshifted scan would lower the count.
    EXPECT_EQ(queryValue(merged, "SELECT count(*) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id").toInt(),
              points);
    // Only b.db has a radio trace, so its one chromatogram, with three data points, must belong to
    // acquisition 2 after the merge.
    EXPECT_EQ(queryRows(merged,
                        "SELECT r.acquisition_id, c.name, count(d.id) FROM radio_acquisitions r JOIN "
                        "radio_chromatograms c ON c.radio_acquisition_id = r.id JOIN radio_chromatogram_data d "
                        "ON d.radio_chromatogram_id = c.id GROUP BY c.id"),
              QStringList{"2|Undefined|3"});
}

// Every failure names its cause first and ends with the same merge message, and a.db is never
// modified.
TEST_F(Merge, FailuresEndWithStatusOneAndTheMergeMessage)
{
    struct Case {
        const char* name;
        QStringList args;
        QString firstProblem;
    };
    // A missing second input fails on opening it, and a missing first input fails on copying it
    // into the output. An output that is also an input is refused, and a single name leaves
    // nothing to merge.
    const std::vector<Case> cases{
        {"missing second input",
         {"SQLITE_MERGE", "a.db", "missing.db", "merged.db"},
         "[ERROR] Unable to open document 'missing.db'"},
        {"missing first input",
         {"SQLITE_MERGE", "missing.db", "a.db", "merged.db"},
         "[ERROR] Unable to copy 'missing.db' into 'merged.db'"},
        {"output is an input",
         {"SQLITE_MERGE", "a.db", "b.db", "a.db"},
         "[ERROR] The output document 'a.db' is also an input of the merge; choose another output file"},
        {"nothing to merge", {"SQLITE_MERGE", "merged.db"}, "[ERROR] No file to copy"},
    };
    // Snapshot of a.db before any case. Each case must leave a.db byte for byte the same, above
    // all the one that names it as the output.
    const QByteArray first = [this] {
        QFile file(path("a.db"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = ventrel(c.args, dir.path());
        EXPECT_EQ(run.status, 1) << describe(run);
        ASSERT_GE(run.problems().size(), 2) << describe(run);
        EXPECT_EQ(run.problems().first(), c.firstProblem);
        EXPECT_EQ(run.problems().last(), "[ERROR] Unable to merge SQLite files");
        QFile file(path("a.db"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), first) << "an input was changed";
        // Removes any partial output so the next case starts without merged.db.
        QFile::remove(path("merged.db"));
    }
    // No failed merge may have created the missing input as a side effect.
    EXPECT_FALSE(QFileInfo::exists(path("missing.db")));
}

}  // namespace
