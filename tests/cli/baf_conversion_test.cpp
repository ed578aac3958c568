// Bruker BAF acquisitions written by ventrel-fixture and converted by the built program, checked in the
// document: scans in Spectra Id order with their positions as ids, line arrays over profile arrays,
// centroided profiles, precursor chains and the parent choice, MSE groups, the common filter step,
// every failure with its chain of messages, and a directory that holds a timsTOF acquisition as well.
#include "conversion_support.h"
#include "model/spectrum.h"
#include "model/spectrum_map.h"
#include "processing/centroiding.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

using conversion::describe;
using conversion::ventrel;
using testsupport::execSql;
using testsupport::queryRows;
using testsupport::queryValue;

// Scans are identified by their index (the reader's id): the document numbers its rows depth-first.
const char* const kScansQuery =
    "SELECT scan_index, scan_group_id, time, mass_spec_pos, polarity, ionization, analyzer, type FROM scans ORDER BY "
    "scan_index";
// The rows read "scan|precursor m/z|parent scan|collision energy|activation". The LEFT JOIN keeps
// an MS/MS scan that has no parent.
const char* const kMsmsQuery =
    "SELECT s.scan_index, m.precursor_mz, p.scan_index, m.collision_energy, m.activation FROM msms_scandata m JOIN "
    "scans s ON s.id = m.scan_id LEFT JOIN scans p ON p.id = m.parent_scan_id ORDER BY s.scan_index";
// The same join as kMsmsQuery, reduced to "scan|parent". An orphan's parent column reads NULL, as
// the parent cases expect.
const char* const kParentsQuery =
    "SELECT s.scan_index, p.scan_index FROM msms_scandata m JOIN scans s ON s.id = m.scan_id LEFT JOIN scans p ON "
    "p.id = m.parent_scan_id ORDER BY s.scan_index";
// Points are ordered by scan and then by row id. The expected lists are in ascending m/z within a
// scan, so the rows must be stored already sorted.
const char* const kPointsQuery =
    "SELECT s.scan_index, d.mz, d.signal FROM ms_specdata d JOIN scans s ON s.id = d.scan_id ORDER BY s.scan_index, "
    "d.id";

// The last two problem lines of every failed BAF conversion. Each failure case's own lines are
// expected just before them.
const QStringList kFailureChain = {"[ERROR] Error during input file conversion",
                                   "[ERROR] Error during Bruker baf file conversion"};

// Each test gets its own temporary work folder, and every path it uses is resolved inside it.
// convert runs the program with that folder as its working directory, so relative names such as
// "run.d" and "out.db" on the command line resolve there too.
class BafConversion : public testing::Test {
protected:
    // A folder that could not be created fails the test before any acquisition is written, so no
    // later step writes outside it.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes the acquisition `name` (a ".d" directory in the work folder) from a JSON description.
    void writeAcquisition(const QString& name, const QString& description)
    {
        // The description is stored beside the acquisition as "<name>.json", for example
        // "run.d.json", so writing it does not touch the ".d" directory itself.
        const QString json = dir.filePath(name + ".json");
        testsupport::writeTextFile(json, description);
        // The fixture tool is called with the subcommand "baf", the JSON file and the output
        // directory.
        const testsupport::ProcessResult result =
            testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"baf", json, dir.filePath(name)});
        // An ASSERT in this void helper only returns from the helper, so a failed write does not
        // stop the calling test. The conversion that follows then fails as well.
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
    }

    // Runs ventrel at verbosity 2, which shows the filter step's lines.
    conversion::Run convert(const QStringList& args) const
    {
        // "-v 2" goes before the caller's arguments, so the log holds the "[INFO] Signal filter
        // threshold set to: N" lines that some tests check.
        return ventrel(QStringList{"-v", "2"} + args, dir.path());
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Always reads out.db. Tests that write a document under another name query it with queryRows
    // or queryValue directly.
    QStringList rows(const QString& sql) const { return queryRows(path("out.db"), sql); }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed, so each
    // test starts from an empty folder.
    QTemporaryDir dir;
};

// Spectra listed out of Id order, with Ids that are not positions.
const char* const kDdsRun = R"({"spectra": [
  {"id": 30, "rt": 90, "ms_level": 1, "steps": [200.25], "line": {"mz": [50, 60], "intensity": [5, 6]}},
  {"id": 10, "rt": 60, "line": {"mz": [100.5, 200.25, 300.125], "intensity": [10, 20, 30]},
   "profile": {"mz": [1, 2, 3], "intensity": [1, 9, 1]}},
  {"id": 20, "rt": 75, "polarity": 1, "line": {"mz": [300, 100, 200, 100], "intensity": [3, 1, 2, 4]}},
  {"id": 40, "rt": 105, "line": {"mz": [7]},
   "profile": {"mz": [100.00, 100.01, 100.02, 100.03, 100.04], "intensity": [0, 10, 100, 10, 0]}},
  {"id": 50, "rt": 120, "polarity": 7},
  {"id": 60, "rt": 135, "ms_level": 1, "polarity": 1, "steps": [300]}
]})";

// Sorted by Id, the spectra become scans 1..6 (Ids 10, 20, 30, 40, 50, 60). For example, rt 75 s
// becomes 1.25 min, polarity 1 gives "-", polarity 7 gives an empty polarity, and ms_level 1 gives
// mass_spec_pos 2.
TEST_F(BafConversion, EverySpectrumBecomesAScanWithItsPositionAsId)
{
    writeAcquisition("run.d", kDdsRun);
    // Only "-m DDS" is given, with no "-f", so the default filter threshold of 0 must appear in
    // the log.
    const auto run = convert({"-m", "DDS", "run.d", "out.db"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // No warning or error may be logged for this input.
    EXPECT_TRUE(run.problems().isEmpty()) << describe(run);
    EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: 0")) << describe(run);

    // The acquisition name is the input as typed on the command line, relative to the work folder.
    EXPECT_EQ(rows("SELECT name, mode, device FROM acquisitions"), QStringList{"run.d|DDS|Bruker Q-TOF"});
    EXPECT_EQ(rows("SELECT t.type FROM scan_group_types t"), QStringList{"DDS"});
    // Trace for scan 3 (Id 30, rt 90): 90 / 60 = 1.5 min, level 1 + 1 = position 2, and no
    // polarity field gives "+". Every scan lands in group 1.
    EXPECT_EQ(rows(kScansQuery),
              (QStringList{"1|1|1.0|1|+|ESI|TOF|FULL", "2|1|1.25|1|-|ESI|TOF|FULL", "3|1|1.5|2|+|ESI|TOF|FULL",
                           "4|1|1.75|1|+|ESI|TOF|FULL", "5|1|2.0|1||ESI|TOF|FULL", "6|1|2.25|2|-|ESI|TOF|FULL"}));
    // The MS/MS scans: under the newest MS scan of their polarity; without one, an orphan.
    EXPECT_EQ(rows(kMsmsQuery), (QStringList{"3|200.25|1|0.0|CID", "6|300.0|2|0.0|CID"}));

    // Line arrays win over profile arrays; unsorted lines are sorted and a repeated m/z keeps the later
    // peak; a spectrum without arrays has no points.
    EXPECT_EQ(rows(kPointsQuery).filter(QRegExp("^[1-3]\\|")),
              (QStringList{"1|100.5|10.0", "1|200.25|20.0", "1|300.125|30.0", "2|100.0|4.0", "2|200.0|2.0",
                           "2|300.0|3.0", "3|50.0|5.0", "3|60.0|6.0"}));
    // Spectrum 50 has no arrays at all, and spectrum 60 is an MS/MS spectrum without arrays, so
    // neither has any point rows.
    EXPECT_EQ(rows(kPointsQuery).filter(QRegExp("^[56]\\|")), QStringList());

    // Scan 4 has a line m/z array without intensities, so its profile is centroided.
    nolda::Spectrum profile;
    // These are the same five profile points that spectrum Id 40 carries in kDdsRun.
    const double mz[] = {100.00, 100.01, 100.02, 100.03, 100.04};
    // Intensities are float, matching the precision in which the document's signal is compared.
    const float intensity[] = {0, 10, 100, 10, 0};
    for (int i = 0; i < 5; ++i)
        profile.append(mz[i], intensity[i]);
    // The expected centroid is computed with orvo::centroid here instead of being written as
    // numbers.
    nolda::SpectrumMap centroids;
    orvo::centroid(profile, centroids, true, false, 20.0);
    // The single hump peaking at 100.02 must give exactly one centroid, otherwise the comparison
    // below means nothing.
    ASSERT_EQ(centroids.size(), 1u);
    // Scan 4 is spectrum Id 40. Its line array has m/z values but no intensities, so its stored
    // points must be the profile's centroid.
    const QStringList points = rows(kPointsQuery).filter(QRegExp("^4\\|"));
    ASSERT_EQ(points.size(), 1);
    // Field 1 of "scan|mz|signal" is compared to the centroid m/z within EXPECT_DOUBLE_EQ's
    // tolerance of a few ULPs.
    EXPECT_DOUBLE_EQ(points[0].section('|', 1, 1).toDouble(), centroids.begin()->first);
    // Field 2, the signal, is compared as a float.
    EXPECT_FLOAT_EQ(points[0].section('|', 2, 2).toFloat(), centroids.begin()->second.signal);
}

// Each case lists the spectra in order, so positions are scan indexes. The parent of a level-n
// scan is searched backwards for a level n-1 scan whose precursor matches the scan's first step.
TEST_F(BafConversion, HigherLevelSpectraHangBelowTheScanTheirStepsLeadTo)
{
    // One parent-chain scenario: its label, the JSON spectra without the surrounding array, and
    // the expected kParentsQuery rows.
    struct Case {
        const char* name;
        const char* spectra;
        QStringList parents;  // scan id|parent scan id of every MS/MS scan
    };
    // Case 1 traced: |500.004 - 500| = 0.004 is within 0.005, so scan 4 hangs below scan 2, not
    // scan 3 at 600. In case 3, 0.006 is too far, so the search goes down to MS scan 1.
    const std::vector<Case> cases = {
        {"MS3 under the MS2 whose precursor matches its first step within 0.005",
         R"({"rt": 1}, {"rt": 2, "ms_level": 1, "steps": [500]}, {"rt": 3, "ms_level": 1, "steps": [600]},
            {"rt": 4, "ms_level": 2, "steps": [500.004, 250]})",
         {"2|1", "3|1", "4|2"}},
        {"an MS scan newer than every matching MS2 becomes the parent",
         R"({"rt": 1}, {"rt": 2, "ms_level": 1, "steps": [500]}, {"rt": 3},
            {"rt": 4, "ms_level": 2, "steps": [500, 250]})",
         {"2|1", "4|3"}},
        {"an MS2 of another precursor is passed over down to the MS scan",
         R"({"rt": 1}, {"rt": 2, "ms_level": 1, "steps": [500]}, {"rt": 4, "ms_level": 2, "steps": [500.006, 250]})",
         {"2|1", "3|1"}},
        {"scans of the other polarity are passed over",
         R"({"rt": 1}, {"rt": 2, "polarity": 1}, {"rt": 3, "ms_level": 1, "steps": [500]},
            {"rt": 4, "polarity": 1, "ms_level": 1, "steps": [400]}, {"rt": 5, "ms_level": 2, "steps": [500, 250]})",
         {"3|1", "4|2", "5|3"}},
        {"an MS3 whose chain breaks at an MS scan is an orphan",
         R"({"rt": 1, "polarity": 1}, {"rt": 2, "ms_level": 1, "steps": [500]},
            {"rt": 3, "ms_level": 2, "steps": [500, 250]})",
         {"2|NULL", "3|NULL"}},
    };
    // All cases share one work folder, so each iteration rebuilds everything from scratch.
    for (const Case& c : cases) {
        // Any failure inside the loop is labelled with the case's name.
        SCOPED_TRACE(c.name);
        // The previous case's acquisition and document are deleted, so each case converts only its
        // own spectra into a new document.
        QDir(path("run.d")).removeRecursively();
        QFile::remove(path("out.db"));
        // The case's spectra are wrapped in a "spectra" array to form a full description.
        writeAcquisition("run.d", QString("{\"spectra\": [%1]}").arg(c.spectra));
        const auto run = convert({"-m", "DDS", "run.d", "out.db"});
        ASSERT_EQ(run.status, 0) << describe(run);
        // The rows list every MS/MS scan in scan order, with NULL where no parent was found.
        EXPECT_EQ(rows(kParentsQuery), c.parents);
    }
}

// Trace: scans 2 to 4 have scan_mode 4 and go to group 2, while scans 1 and 5 go to group 1. Scan
// 3 (positive) hangs below scan 2, the newest positive MS scan. Scan 4 is negative and has no
// negative MS scan before it, so its parent is NULL.
TEST_F(BafConversion, MseModeGroupsSpectraByScanMode)
{
    // ScanMode 0 is low-energy; any other mode goes to the one high-energy group. The parent search
    // looks at levels and polarities only, so an MS/MS scan may hang below a high-energy MS scan.
    writeAcquisition("run.d", R"({"spectra": [
      {"rt": 60, "line": {"mz": [100], "intensity": [1]}},
      {"rt": 61, "scan_mode": 4, "line": {"mz": [50], "intensity": [2]}},
      {"rt": 62, "scan_mode": 4, "ms_level": 1, "steps": [100]},
      {"rt": 63, "scan_mode": 4, "ms_level": 1, "polarity": 1, "steps": [100]},
      {"rt": 64, "line": {"mz": [101], "intensity": [3]}}
    ]})");
    const auto run = convert({"-m", "MSE", "run.d", "out.db"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // Exactly two groups, indexed from 1 in this mode, both with energy 0.0.
    EXPECT_EQ(rows("SELECT g.scan_group_index, t.type, t.energy FROM scan_groups g JOIN scan_group_types t ON "
                   "t.scan_group_id = g.id ORDER BY g.id"),
              (QStringList{"1|Low-Energy MS|0.0", "2|High-Energy MS|0.0"}));
    // Scan 5 returns to group 1 after the high-energy run, so group membership follows each
    // spectrum's scan_mode rather than its position.
    EXPECT_EQ(rows("SELECT s.scan_index, g.scan_group_index FROM scans s JOIN scan_groups g ON g.id = s.scan_group_id "
                   "ORDER BY s.scan_index"),
              (QStringList{"1|1", "2|2", "3|2", "4|2", "5|1"}));
    // Only the two MS/MS scans, 3 and 4, appear in these rows.
    EXPECT_EQ(rows(kParentsQuery), (QStringList{"3|2", "4|NULL"}));
}

// With "-f 40", the point of intensity 5 is dropped and the points of 50 and 500 are kept. The
// threshold is also echoed in the log.
TEST_F(BafConversion, TheCommonFilterStepDropsWeakPoints)
{
    writeAcquisition("run.d",
                     R"({"spectra": [{"rt": 6, "line": {"mz": [100, 200, 300], "intensity": [5, 50, 500]}}]})");
    const auto run = convert({"-m", "DDS", "-f", "40", "run.d", "out.db"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: 40")) << describe(run);
    // Only two of the three m/z values remain, ordered by m/z.
    EXPECT_EQ(rows("SELECT mz FROM ms_specdata ORDER BY mz"), (QStringList{"200.0", "300.0"}));
}

// One conversion that must fail: how to build the acquisition, how to damage it afterwards, and
// the exact problem lines expected.
struct FailureCase {
    const char* name;
    const char* description;
    std::function<void(const QString& acquisition)> spoil;  // breaks the written acquisition
    QStringList problems;                                   // before the failure chain; "%1": run.d's path
};

// Every case must exit with status 1, log only its own lines followed by kFailureChain, and leave
// no out.db behind.
TEST_F(BafConversion, FailuresEndWithTheReadersMessageAndNoDocument)
{
    // One valid MS spectrum, so every error in the cases that use it comes from that case's damage
    // alone.
    const char* const good = R"({"spectra": [{"rt": 60, "line": {"mz": [100, 200], "intensity": [1, 2]}}]})";
    // The no-op damage, for cases whose description already holds the fault.
    const auto none = [](const QString&) {};
    // An MS/MS spectrum must carry exactly one step: both two steps and zero steps abort. Array
    // lengths must agree, and MsLevel must not be negative or so large that the level after it
    // cannot be formed.
    const std::vector<FailureCase> cases = {
        {"MS2 with two steps",
         R"({"spectra": [{"rt": 1}, {"rt": 2, "ms_level": 1, "steps": [500, 250]}]})",
         none,
         {"[ERROR] ABORT(Inconsistent position and collision list: 2 2)"}},
        {"MS2 without steps",
         R"({"spectra": [{"rt": 1}, {"rt": 2, "ms_level": 1}]})",
         none,
         {"[ERROR] ABORT(Inconsistent position and collision list: 2 0)"}},
        {"arrays of different lengths",
         R"({"spectra": [{"rt": 1, "line": {"mz": [1, 2, 3], "intensity": [4, 5]}}]})",
         none,
         {"[ERROR] ABORT(Inconsistent intensity and mz array size: 2, 3)"}},
        {"unreadable array",
         R"({"spectra": [{"rt": 1, "profile": {"mz": [1, 2], "intensity": [4, 5]}}],
             "failures": [{"operation": "baf2sql_array_read_double", "spectrum": 1, "array": "profile_intensity",
                           "message": "read error in sector 7"}]})",
         none,
         {"[ERROR] Baf2SqlError:read error in sector 7"}},
        {"storage that cannot be opened",
         R"({"failures": [{"operation": "baf2sql_array_open_storage", "message": "storage locked"}]})",
         none,
         {"[ERROR] Baf2SqlError:storage locked"}},
        {"missing cache",
         good,
         [](const QString& d) { QFile::remove(d + "/analysis.sqlite"); },
         {"[ERROR] Baf2SqlError:the BAF array store '%1/analysis.baf' has no SQLite cache: '%1/analysis.sqlite' is "
          "missing (ventrel-fixture baf writes both files; see docs/internals/baf-store.md)"}},
        {"BAF file written by Bruker software",
         good,
         [](const QString& d) {
             // The fixture's array store is overwritten in place.
             QFile file(d + "/analysis.baf");
             file.open(QIODevice::WriteOnly | QIODevice::Truncate);
             // The store's contents are replaced with 2048 identical bytes, which the reader does
             // not accept as a store it can read.
             file.write(QByteArray(2048, '\x7f'));
         },
         {"[ERROR] Baf2SqlError:'%1/analysis.baf' is not a BAF array store of this build: BAF files written by "
          "Bruker software are read only by Bruker's baf2sql library, which this build does not include "
          "(docs/internals/baf-store.md says how to write a readable acquisition with: ventrel-fixture baf "
          "DESCRIPTION.json OUT.d)"}},
        {"cache without a Spectra table",
         good,
         [](const QString& d) { execSql(d + "/analysis.sqlite", "DROP TABLE Spectra"); },
         {"[ERROR] Unable to count spectra", "[ERROR] Unable to convert header"}},
        {"spectrum without its acquisition key",
         good,
         [](const QString& d) { execSql(d + "/analysis.sqlite", "DELETE FROM AcquisitionKeys"); },
         {"[ERROR] Unable to next query for acquisitionKeys"}},
        {"steps table missing for an MS2",
         R"({"spectra": [{"rt": 1}, {"rt": 2, "ms_level": 1, "steps": [500]}]})",
         [](const QString& d) { execSql(d + "/analysis.sqlite", "DROP TABLE Steps"); },
         {"[ERROR] Unable to query for steps"}},
        {"an m/z that is not a number",
         good,
         [](const QString& d) {
             // Array 1 (the line m/z) becomes [100, NaN].
             execSql(d + "/analysis.baf",
                     "UPDATE arrays SET doubles = X'0000000000005940000000000000F87F' WHERE id = 1");
         },
         {"[ERROR] Spectrum 1 of '%1' holds a peak that is not a finite number (m/z nan, intensity 2)"}},
        {"an infinite retention time",
         good,
         [](const QString& d) { execSql(d + "/analysis.sqlite", "UPDATE Spectra SET Rt = 1e999"); },
         {"[ERROR] Spectrum 1 of '%1' has a retention time that is not a finite number (inf)"}},
        {"an MsLevel below 0",
         good,
         [](const QString& d) { execSql(d + "/analysis.sqlite", "UPDATE AcquisitionKeys SET MsLevel = -2"); },
         {"[ERROR] Spectrum 1 of '%1' has the MsLevel -2, which no spectrum can have (0 is MS, 1 MS/MS, 2 MS3, ...)"}},
        {"an MsLevel too large for the level after it",
         good,
         [](const QString& d) { execSql(d + "/analysis.sqlite", "UPDATE AcquisitionKeys SET MsLevel = 2147483647"); },
         {"[ERROR] Spectrum 1 of '%1' has the MsLevel 2147483647, which no spectrum can have (0 is MS, 1 MS/MS, 2 "
          "MS3, ...)"}},
    };
    // out.db is never deleted between cases, so the check at the end of each iteration also proves
    // that no earlier case left a document.
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The acquisition is rebuilt for every case so that one case's damage never carries into
        // the next.
        QDir(path("run.d")).removeRecursively();
        writeAcquisition("run.d", c.description);
        // The damage is applied after the fixture tool has written a good acquisition, so it
        // reaches the reader as if the files had been found that way.
        c.spoil(path("run.d"));
        const auto run = convert({"-m", "DDS", "run.d", "out.db"});
        EXPECT_EQ(run.status, 1) << describe(run);
        // "%1" becomes "run.d", the relative name given on the command line, because messages
        // quote the input path as typed.
        QStringList expected;
        for (const QString& problem : c.problems)
            expected << QString(problem).replace("%1", "run.d");
        // The comparison is exact: extra warnings, or a chain in another order, fail the case.
        EXPECT_EQ(run.problems(), expected + kFailureChain) << describe(run);
        EXPECT_FALSE(QFile::exists(path("out.db")));
    }
}

// The TDF generator writes its files into run.d beside the BAF files. The copies made next show
// that these are analysis.tdf and analysis.tdf_bin.
TEST_F(BafConversion, ADirectoryWithATimsTofAcquisitionAsWellGivesOneDocumentWithBoth)
{
    writeAcquisition("run.d", kDdsRun);
    const auto generated =
        testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"),
                                {"--cycles", "2", "--dia-frames", "0", "--scans", "8", "run.d"}, dir.path());
    ASSERT_EQ(generated.status, 0) << generated.err.toStdString();

    // Alone, the timsTOF acquisition gives these scans.
    ASSERT_TRUE(QDir(path("tims.d")).mkpath("."));
    // The TDF pair is copied into a directory of its own, so its scan count can be measured
    // without the BAF half.
    QFile::copy(path("run.d/analysis.tdf"), path("tims.d/analysis.tdf"));
    QFile::copy(path("run.d/analysis.tdf_bin"), path("tims.d/analysis.tdf_bin"));
    ASSERT_EQ(convert({"-m", "DDS", "tims.d", "tims.db"}).status, 0);
    // This count is the expected scan total for the TDF acquisition in the combined document.
    const QString tdfScans = queryValue(path("tims.db"), "SELECT COUNT(*) FROM scans");
    // A count above zero keeps the later comparisons from passing when the TDF half is empty.
    ASSERT_GT(tdfScans.toInt(), 0);

    // run.d now holds both acquisitions and is converted as one input.
    const auto run = convert({"-m", "DDS", "run.d", "out.db"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // Both acquisitions take the directory's name. The BAF one comes first, with id 1.
    EXPECT_EQ(rows("SELECT id, name FROM acquisitions ORDER BY id"), (QStringList{"1|run.d", "2|run.d"}));
    // The BAF part has the six kDdsRun scans, and the TDF part has exactly as many scans as it had
    // when converted alone.
    EXPECT_EQ(rows("SELECT g.acquisition_id, COUNT(*) FROM scans s JOIN scan_groups g ON g.id = s.scan_group_id "
                   "GROUP BY g.acquisition_id"),
              (QStringList{"1|6", "2|" + tdfScans}));

    // A text dump holds both acquisitions too, the BAF one first (it counts the scans without parent).
    ASSERT_EQ(convert({"-m", "DDS", "-o", "TXT", "run.d", "out.txt"}).status, 0);
    // Counts the TDF scans that have no parent greater than 0. For the BAF part the same rule
    // gives 6 scans minus the 2 MS/MS scans with parents = 4.
    const QString tdfTopLevel =
        queryValue(path("tims.db"),
                   "SELECT COUNT(*) FROM scans WHERE id NOT IN (SELECT scan_id FROM msms_scandata WHERE "
                   "parent_scan_id > 0)");
    const QStringList dumpLines = testsupport::readTextFile(path("out.txt")).split('\n');
    // Only the "name:" and "scans:" lines are kept, and their order shows the BAF acquisition
    // comes first.
    EXPECT_EQ(dumpLines.filter(QRegExp("^(name|scans): ")),
              (QStringList{"name: run.d", "scans: 4", "name: run.d", "scans: " + tdfTopLevel}));

    // With -a both join an existing document, which keeps what it held.
    ASSERT_TRUE(QFile::copy(path("tims.db"), path("both.db")));
    // both.db starts as a copy of tims.db, which already holds the TDF acquisition as id 1.
    const auto appended = convert({"-m", "DDS", "-a", "run.d", "both.db"});
    ASSERT_EQ(appended.status, 0) << describe(appended);
    // The existing acquisition stays as id 1, and the appended BAF and TDF acquisitions follow as
    // ids 2 and 3.
    EXPECT_EQ(queryRows(path("both.db"),
                        "SELECT g.acquisition_id, COUNT(*) FROM scans s JOIN scan_groups g ON "
                        "g.id = s.scan_group_id GROUP BY g.acquisition_id"),
              (QStringList{"1|" + tdfScans, "2|6", "3|" + tdfScans}));
}

// The two acquisitions of a directory make one new document, which appears only when both were written:
// a failed TDF half leaves the output path as it was, without a document or with the earlier one.
TEST_F(BafConversion, AFailedTimsTofHalfLeavesTheOutputAsItWas)
{
    // run.d's BAF half is valid, so the failure below comes only from the TDF half.
    writeAcquisition("run.d", kDdsRun);
    writeAcquisition("earlier.d", kDdsRun);
    // earlier.db is a finished document that the failed runs must leave untouched.
    ASSERT_EQ(convert({"-m", "DDS", "earlier.d", "earlier.db"}).status, 0);
    // The whole file is kept as bytes so that even a rewrite with the same content would be
    // noticed.
    const QByteArray earlier = testsupport::readFileBytes(path("earlier.db"));
    // An analysis.tdf that is not a database makes the TDF half fail after the BAF half has been
    // read.
    testsupport::writeTextFile(path("run.d/analysis.tdf"), "not a database");
    // The failure is tried once against a fresh output path and once against the existing
    // document.
    for (const char* output : {"out.db", "earlier.db"}) {
        SCOPED_TRACE(output);
        const auto run = convert({"-m", "DDS", "run.d", output});
        EXPECT_EQ(run.status, 1) << describe(run);
        // Only the last two problem lines are checked. The TDF reader's own messages before them
        // are not compared.
        EXPECT_EQ(run.problems().mid(run.problems().size() - 2),
                  (QStringList{"[ERROR] Error during input file conversion",
                               "[ERROR] Error during Bruker tdf file conversion"}))
            << describe(run);
    }
    // The fresh output path must not exist after the failed run.
    EXPECT_FALSE(QFile::exists(path("out.db")));
    // The existing document must be byte for byte what it was before the failed run.
    EXPECT_EQ(testsupport::readFileBytes(path("earlier.db")), earlier);
    // No file matching "*.partial*" may remain in the work folder after either run.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.partial*"}, QDir::Files), QStringList());
}

}  // namespace
