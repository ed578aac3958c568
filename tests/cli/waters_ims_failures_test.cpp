// Waters ion-mobility raw directories that cannot be converted, or only in part, and the lock-mass
// correction the reader asks the library for.
#include "support/qt_printers.h"
#include "waters_conversion_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <vector>

namespace {

using conversion::describe;

// The fixture adds nothing of its own: each test works in the shared temporary folder through the
// inherited raw, convert and query helpers.
class WatersImsFailures : public waters::WatersConversion {};

// One function of two scans with two drift bins each; `extra` adds top-level keys, `bins` replaces the
// bins of the first scan.
QString directory(const QString& extra = QString(), const QString& bins = QString())
{
    // By default the first scan's bin 0 holds mass index 0 with intensity 10 and bin 1 holds index
    // 1 with intensity 20. A non-empty `bins` is pasted in as raw text, so it must itself be a
    // JSON array of bin objects.
    const QString firstBins = bins.isEmpty() ? R"([{"bin": 0, "indices": [0], "intensities": [10]},
                             {"bin": 1, "indices": [1], "intensities": [20]}])"
                                             : bins;
    // Every drift scale has three masses, so valid mass indices are 0 to 2. The two-argument arg
    // fills %1 and %2 in one pass. `extra` gets a leading comma only when given, so the top-level
    // object stays valid JSON either way.
    return QString(R"({"functions": [{"mass_range": [100, 1000], "scans": [{"rt": 0.5}, {"rt": 1.0}],
      "drift": {"bins": 2, "scans": [
        {"scale": [100, 200, 300], "bins": %1},
        {"scale": [100, 200, 300], "bins": [{"bin": 0, "indices": [2], "intensities": [30]},
                                            {"bin": 1, "indices": [1, 2], "intensities": [40, 50]}]}]}}]%2})")
        .arg(firstBins, extra.isEmpty() ? QString() : "," + extra);
}

// Each case builds run.raw and converts it in the same folder. convert removes out.db first, so
// the final existence check sees only that case's output.
TEST_F(WatersImsFailures, ConversionsThatFailSayWhyAndWriteNothing)
{
    // These two errors close the problem list of every failure that happens while reading the
    // directory.
    const QStringList reading{"[ERROR] Error during input file conversion",
                              "[ERROR] Error during MassLynx raw directory conversion"};
    struct Case {
        const char* name;
        QString json;
        QStringList options;
        QStringList problems;  // followed by `reading` unless the mode was refused
    };
    // The options are appended after "-m MSE". The MRM case's message shows that a later "-m"
    // overrides the first.
    const std::vector<Case> cases{
        {"a mode other than MSE",
         directory(),
         {"-m", "MRM"},
         {"[ERROR] Unexpected Acquisition mode: MRM", "[ERROR] Error during MassLynx raw directory conversion"}},
        {"a drift file for a function without drift bins",
         R"({"functions": [{"mass_range": [100, 1000], "scans": [{"rt": 0.5}], "drift": {"bins": 1}},
                           {"mass_range": [100, 1000], "scans": [{"rt": 0.5}]}],
             "cdt_files": ["_FUNC001.CDT", "_FUNC002.CDT"]})",
         {},
         {"[ERROR] No drift in scans available for function: 2"}},
        {"drift bins that cannot be counted",
         directory(R"("failures": [{"operation": "getDriftScanCount", "code": 40, "message": "no drift index"}])"),
         {},
         {"[WARNING] Unable to count the drift scans of function 1: no drift index",
          "[ERROR] No drift in scans available for function: 1"}},
        {"more drift files than functions",
         directory(R"("cdt_files": ["_FUNC001.CDT", "_FUNC002.CDT"])"),
         {},
         {"[ERROR] function 1 does not exist (the acquisition has 1 functions)"}},
        {"a function without scans",
         R"({"functions": [{"mass_range": [100, 1000], "drift": {"bins": 1}}]})",
         {},
         {"[ERROR] No scans available for function: 1"}},
        {"mass indices without intensities",
         directory({}, R"([{"bin": 0, "indices": [0, 1]}])"),
         {},
         {"[ERROR] unconsitent mass/intensity array sizes"}},
        {"a mass index outside the mass scale",
         directory({}, R"([{"bin": 1, "indices": [1, 3], "intensities": [5, 6]}])"),
         {},
         {"[ERROR] Mass index 3 of drift bin 1 of scan 0 of function 0 lies outside the scan's mass scale "
          "(indices 0 to 2) in run.raw"}},
        {"a lock-mass correction that fails",
         directory(R"("lock_mass": {"reference": 556.28},
                      "failures": [{"operation": "lockMassCorrect", "code": 41, "message": "lock mass not found"}])"),
         {},
         {"[ERROR] lock mass not found"}},
        {"no cross-section calibration",
         directory(R"("ccs": null)"),
         {},
         {"[ERROR] the acquisition holds no CCS calibration"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        raw(c.json);
        const auto run = convert(QStringList{"-m", "MSE"} + c.options + QStringList{"run.raw"});
        // Every failure here ends with status 1, unlike the status 2 that a CRITICAL abort gives
        // in the data-dependent tests.
        EXPECT_EQ(run.status, 1) << describe(run);
        // A refused mode is recognised only by a "-m" among the case's options. Its expected list
        // already ends with the raw-directory error and has no input-conversion line, so `reading`
        // is not appended.
        const bool refusedMode = c.options.contains("-m");
        EXPECT_EQ(run.problems(), c.problems + (refusedMode ? QStringList() : reading));
        EXPECT_FALSE(QFile::exists(document()));
    }
}

// Injected failures hit one drift bin of scan 0 and the whole mass scale of scan 1. Both are
// reported as warnings, and the conversion still succeeds.
TEST_F(WatersImsFailures, UnreadableMassScalesAndDriftBinsAreSkippedWithAWarning)
{
    raw(directory(R"("failures": [
      {"operation": "readDriftScanFlagsIndex", "scan": 0, "drift_bin": 1, "code": 42, "message": "bin unreadable"},
      {"operation": "getDriftMassScale", "scan": 1, "code": 43, "message": "scale unreadable"}])"));
    // -p keeps profile spectra, so each raw point in a bin becomes one stored point and the counts
    // below follow the fixture directly.
    const auto run = convert({"-m", "MSE", "-p", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(run.problems(), QStringList({"[WARNING] Unable to read scan 0 for function 0: bin unreadable, skip it",
                                           "[WARNING] Unable to read GetMassScale scan 1 for function 0: scale "
                                           "unreadable, skip it"}));
    // Scan 0 keeps its unreadable bin as a scan without points; scan 1 gives no scans at all.
    EXPECT_EQ(rows("SELECT s.scan_index, s.scan_group_chunk_index, count(m.id) FROM scans s LEFT JOIN ms_specdata m "
                   "ON m.scan_id = s.id GROUP BY s.id ORDER BY s.id"),
              QStringList({"1|1|1", "2|2|0"}));
}

// Each case puts a single point at mass index 1 and checks its stored m/z after conversion with
// the given -L value.
TEST_F(WatersImsFailures, TheDataIsCorrectedForTheLockMassGivenWhateverCorrectionItCarried)
{
    // The lock-mass compound appears at 556.28 in the uncorrected data; a stored correction made with
    // 1112.56 doubled every stored m/z.
    const QString corrected = "200.0000|20.0";
    // The point is scaled by the -L value over the position at which the compound appears: 200 ×
    // 556.2771 / 556.28 ≈ 199.99896, printed as "199.9990".
    const QString scaled = QString("%1|20.0").arg(200.0 * 556.2771 / 556.28, 0, 'f', 4);
    struct Case {
        const char* name;
        const char* lockMass;
        const char* scale;
        QString point;  // bin 1 of scan 0
    };
    // The second case's scale is doubled, matching its stored 1112.56 correction. The reader
    // undoes that correction back to 200 and then applies the new one, so it ends at the same
    // scaled value as the first. In the last case can_correct is false, and the point stays at
    // 200.
    const std::vector<Case> cases{
        {R"("reference": 556.28)", "556.2771", "[100, 200, 300]", scaled},
        {R"("reference": 556.28, "corrected": true, "applied_lock_mass": 1112.56)", "556.2771", "[200, 400, 600]",
         scaled},
        // Out of tolerance: the earlier correction is removed and none replaces it.
        {R"("reference": 556.28, "corrected": true, "applied_lock_mass": 1112.56)", "600", "[200, 400, 600]",
         corrected},
        {R"("can_correct": false)", "556.2771", "[100, 200, 300]", corrected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with -L " + c.lockMass);
        // The case's name doubles as the body of the "lock_mass" object, so the trace shows
        // exactly the description that was converted.
        raw(QString(R"({"functions": [{"mass_range": [100, 1000], "scans": [{"rt": 0.5}],
          "drift": {"bins": 2, "scans": [{"scale": %1, "bins": [{"bin": 1, "indices": [1], "intensities": [20]}]}]}}],
          "lock_mass": {%2}})")
                .arg(c.scale, c.name));
        const auto run = convert({"-m", "MSE", "-p", "-L", c.lockMass, "run.raw"});
        ASSERT_EQ(run.status, 0) << describe(run);
        // Bin 1 of scan 0 is stored as the second scan of group 1, because each drift bin of a
        // scan becomes its own scan.
        EXPECT_EQ(points(1, 2), QStringList({c.point}));
    }
}

}  // namespace
