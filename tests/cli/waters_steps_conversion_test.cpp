// The steps of a Waters raw conversion around the mass spectra, end to end: lock-mass correction, the
// radio channels, UV functions, MRM chromatograms, and how library failures end (or do not end) a
// conversion.
#include "support/qt_printers.h"
#include "waters_conversion_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using conversion::describe;

// Empty subclass: the tests below run on the setup of waters::WatersConversion under their own
// suite name.
class WatersSteps : public waters::WatersConversion {};

// One MS scan whose lock-mass compound appears at 556.2800 before correction.
QString lockMassRun(const QString& extra = QString())
{
    // `extra` is pasted before the closing brace, so it must start with a comma when it is not
    // empty.
    return R"({"functions": [{"scans": [{"rt": 1.0, "masses": [300.0, 556.28], "intensities": [10, 5000]}]}],
               "lock_mass": {"reference": 556.28})" +
           extra + "}";
}

TEST_F(WatersSteps, LockMassCorrectionRescalesTheMzRead)
{
    struct Case {
        QString description;
        QStringList options;
        QStringList lockMassLines;
        QStringList points;
    };
    // Both masses are rounded to float before the ratio is taken, so the expected m/z matches a
    // correction done in float. The ratio 556.2771 / 556.28 is about 1 - 5.2e-6, which takes 300
    // to about 299.9984.
    const double factor = double(float(556.2771)) / double(float(556.28));
    const QString corrected300 = QString::number(float(300.0 * factor), 'f', 4);
    // Case by case: the default lock mass corrects. -L 557 logs only the preset and corrects
    // nothing. A negative run's 554.2615 corrects nothing until -T 3 lets 556.28 be rescaled onto
    // it.
    const std::vector<Case> cases{
        {lockMassRun(),
         {},
         {"[INFO] Preset lock mass: 0", "[INFO] Lock mass used: 556.2771"},
         {corrected300 + "|10.0", "556.2771|5000.0"}},
        {lockMassRun(), {"-L", "557"}, {"[INFO] Preset lock mass: 557"}, {"300.0000|10.0", "556.2800|5000.0"}},
        // A negative acquisition's lock mass (554.2615) lies outside the tolerance: nothing is corrected.
        {lockMassRun(R"(, "extern_inf": ["Polarity\tNegative"])"),
         {},
         {"[INFO] Preset lock mass: 0", "[INFO] Lock mass used: 554.2615"},
         {"300.0000|10.0", "556.2800|5000.0"}},
        {lockMassRun(R"(, "extern_inf": ["Polarity\tNegative"])"),
         {"-T", "3"},
         {"[INFO] Preset lock mass: 0", "[INFO] Lock mass used: 554.2615"},
         {QString::number(float(300.0 * double(float(554.2615)) / double(float(556.28))), 'f', 4) + "|10.0",
          "554.2615|5000.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString() + c.description.toStdString());
        // The description field holds the raw JSON itself, so each case writes its own raw
        // directory.
        raw(c.description);
        const auto run = convert(QStringList{"-m", "MSE"} + c.options + QStringList{"run.raw"});
        ASSERT_EQ(run.status, 0) << describe(run);
        // "ock mass" matches both "lock mass" and "Lock mass" under QStringList::filter's
        // case-sensitive match.
        EXPECT_EQ(run.log.filter("ock mass"), c.lockMassLines);
        EXPECT_EQ(points(1, 1), c.points);
    }
}

// A failure of the lock-mass check is only logged at INFO level: the run succeeds and the m/z stay
// as recorded.
TEST_F(WatersSteps, ALockMassFailureIsLoggedAndTheDataReadUncorrected)
{
    raw(lockMassRun(R"(, "failures": [{"operation": "LMP_canLockMassCorrect", "code": 42,
                                        "message": "lock-mass calibration lost"}])"));
    const auto run = convert({"-m", "MSE", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.logged("[INFO] Unable to apply lock-mass correction: lock-mass calibration lost")) << describe(run);
    EXPECT_EQ(points(1, 1), QStringList({"300.0000|10.0", "556.2800|5000.0"}));
}

TEST_F(WatersSteps, ALibraryFailureElsewhereEndsTheConversion)
{
    struct Case {
        const char* operation;
        QString narrowing;
    };
    // The narrowing fields make the failure fire for function 0 or scan 0 only. getChannelCount
    // takes none.
    const std::vector<Case> cases{
        {"readScanFlags", R"(, "function": 0, "scan": 0)"},
        {"getChannelCount", ""},
        {"getScanItems", R"(, "function": 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // arg with two strings fills %1 with the operation and %2 with the narrowing.
        raw(lockMassRun(QString(R"(, "failures": [{"operation": "%1", "code": 77, "message": "disk read error"%2}])")
                            .arg(c.operation, c.narrowing)));
        const auto run = convert({"-m", "MSE", "run.raw"});
        // Each of these failures ends with status 1 and the same three-line error chain.
        EXPECT_EQ(run.status, 1) << describe(run);
        EXPECT_EQ(run.problems(), QStringList({"[ERROR] MassLynxRawException: disk read error",
                                               "[ERROR] Error during input file conversion",
                                               "[ERROR] Error during MassLynx raw directory conversion"}));
    }
}

TEST_F(WatersSteps, RadioChannelsAreTheChannelsDescribedRadOrTheOneAskedFor)
{
    raw(R"({"functions": [{"scans": [{"rt": 1.0, "masses": [300], "intensities": [10]}]}],
            "analog": [{"description": "UV 254", "times": [0.5], "values": [1]},
                       {"description": "RAD 1", "times": [0.5, 1.0], "values": [10, 20]},
                       {"description": "rad 2", "times": [0.5], "values": [30]},
                       {"description": "RAD 3", "times": [0.5, 1.0, 1.0], "values": [40, 50, 60]}]})");
    struct Case {
        QStringList options;
        QStringList trace;
    };
    const std::vector<Case> cases{
        // The last "RAD" channel wins; "rad" is not one; a repeated time keeps the later value.
        {{}, {"RAD 3|RAD 3|0.5|40.0", "RAD 3|RAD 3|1.0|60.0"}},
        {{"-M", "1"}, {"RAD 1|RAD 1|0.5|10.0", "RAD 1|RAD 1|1.0|20.0"}},
        {{"-M", "2"}, {"rad 2|rad 2|0.5|30.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const auto run = convert(QStringList{"-m", "MSE"} + c.options + QStringList{"run.raw"});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_TRUE(run.logged("[INFO] Number of channels of Analog Reader:4 "));
        // The log also numbers channels from 0, so channel 2 is "rad 2".
        EXPECT_TRUE(run.logged("[INFO] Channel 2 units::rad 2 "));
        EXPECT_EQ(radioTrace(), c.trace);
    }

    // With 4 channels, numbered 0 to 3, channel 7 does not exist and the conversion fails.
    const auto run = convert({"-m", "MSE", "-M", "7", "run.raw"});
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_EQ(
        run.problems().value(0),
        "[ERROR] Analog channel 7 asked for as radio measurement does not exist in run.raw (number of channels: 4)");
}

TEST_F(WatersSteps, UvScansKeepTheirScanNumbersAndAreNeverThinned)
{
    raw(R"({"functions": [
      {"scans": [{"rt": 1.0, "masses": [300], "intensities": [10]}]},
      {"type": "DAD", "scans": [{"rt": 0.1, "masses": [200, 210], "intensities": [1.5, 2.5]},
                                {"rt": 0.2, "masses": [200, 210], "intensities": [3.5, 4.5]},
                                {"rt": 0.3, "masses": [200, 210], "intensities": [5.5, 6.5]}]}]})");
    // -R 1 would thin an MS function heavily, yet all three UV scans stay, numbered 1 to 3 in
    // their own group.
    auto run = convert({"-m", "MSE", "-u", "-r", "2", "-R", "1", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(rows("SELECT g.scan_group_index, s.scan_index, s.time, d.wavelength, d.signal FROM uv_specdata d "
                   "JOIN uv_scans s ON s.id = d.uv_scan_id JOIN uv_scan_groups g ON g.id = s.uv_scan_group_id "
                   "ORDER BY d.id"),
              QStringList({"1|1|0.1|200.0|1.5", "1|1|0.1|210.0|2.5", "1|2|0.2|200.0|3.5", "1|2|0.2|210.0|4.5",
                           "1|3|0.3|200.0|5.5", "1|3|0.3|210.0|6.5"}));
    // The UV function is not a group of mass spectra.
    EXPECT_EQ(groupTypes(), QStringList({"1|Low-Energy MS"}));

    // Without -u no UV function is read.
    run = convert({"-m", "MSE", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(value("SELECT count(*) FROM uv_scans"), "0");
}

// Three transitions of 100 points each over one minute.
const char* const kThreeTransitions = R"({"functions": [{"type": "MRM", "mrm": [
  {"precursor": 400.5, "product": 200.1, "generate": {"points": 100, "rt_start": 0, "rt_end": 1}},
  {"precursor": 400.5, "product": 250.2, "generate": {"points": 100, "rt_start": 0, "rt_end": 1, "seed": 2}},
  {"precursor": 500.5, "product": 300.3, "generate": {"points": 100, "rt_start": 0, "rt_end": 1, "seed": 3}}]}]%1})";

TEST_F(WatersSteps, MrmTransitionsBecomeChunksAndOneScanPerPoint)
{
    raw(QString(kThreeTransitions).arg(""));
    // Each transition becomes one chunk of the single MRM group. Its min and max store the
    // precursor and product, the product read back in float precision.
    auto run = convert({"-m", "MRM", "-d", "Waters Triple-Quad", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(groupTypes(), QStringList({"1|MRM MS"}));
    // No scan of a TOF MS function is counted, so none is discarded (rather than 0 of 0).
    EXPECT_TRUE(run.logged("[INFO] Percent of full scans discarded equal to: 0.0")) << describe(run);
    EXPECT_EQ(
        rows("SELECT chunk_index, type, min, max FROM scan_group_chunks ORDER BY id"),
        QStringList({"1|MRM|400.5|200.100006103516", "2|MRM|400.5|250.199996948242", "3|MRM|500.5|300.299987792969"}));
    EXPECT_EQ(rows("SELECT mz_precursor, mz_product FROM mrm_transition ORDER BY id"),
              QStringList({"400.5|200.100006103516", "400.5|250.199996948242", "500.5|300.299987792969"}));
    // One scan per chromatogram point: 3 times 100 scans, numbered 1 to 300 across the
    // transitions.
    EXPECT_EQ(rows("SELECT count(*), min(scan_index), max(scan_index) FROM scans"), QStringList({"300|1|300"}));
    // Scan 100 is the last point of chunk 1 at 1.0 min. Scan 101 starts chunk 2 again at 0.0.
    EXPECT_EQ(rows("SELECT scan_index, scan_group_chunk_index, time FROM scans WHERE scan_index IN (100, 101, 300) "
                   "ORDER BY scan_index"),
              QStringList({"100|1|1.0", "101|2|0.0", "300|3|1.0"}));
    // Each point of chunk 3 is stored at the precursor m/z 500.5.
    EXPECT_EQ(value("SELECT count(*) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
                    "WHERE s.scan_group_chunk_index = 3 AND m.mz = 500.5"),
              "100");

    // 100 points over one minute at 25 per minute: every 4th point is kept.
    run = convert({"-m", "MRM", "-R", "25", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // Unlike MS scans, thinned MRM scans are renumbered without gaps: 25 per transition give 75
    // scans numbered 1 to 75.
    EXPECT_EQ(rows("SELECT count(*), min(scan_index), max(scan_index) FROM scans"), QStringList({"75|1|75"}));
    // The 100 points are spaced 1/99 min apart, so the second kept point, the 5th read, sits at
    // 4/99. Trailing zeros are stripped to match the stored text.
    EXPECT_EQ(rows("SELECT time FROM scans ORDER BY id LIMIT 2"),
              QStringList({"0.0", QString::number(4.0 / 99.0, 'f', 6).remove(QRegExp("0+$"))}));
}

TEST_F(WatersSteps, AnMrmFailureKeepsWhatWasReadAndTheConversionGoesOn)
{
    raw(QString(kThreeTransitions)
            .arg(R"(, "failures": [{"operation": "readMRMChromatograms", "transition": 1, "code": 31,
                                    "message": "chromatogram damaged"}])"));
    const auto run = convert({"-m", "MRM", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // Some ERROR text still reaches stderr, but the run's only counted problem is the warning
    // below.
    EXPECT_TRUE(run.err.contains("ERROR")) << run.err.toStdString();
    EXPECT_EQ(run.problems(),
              QStringList({"[WARNING] Unable to read the MRM chromatograms of run.raw (the transitions read before are "
                           "kept): chromatogram damaged"}));
    EXPECT_EQ(value("SELECT count(*) FROM mrm_transition"), "3");
    // The failure at transition 1 keeps transition 0's 100 scans. All three transitions are still
    // listed in mrm_transition.
    EXPECT_EQ(rows("SELECT count(*), min(scan_index), max(scan_index) FROM scans"), QStringList({"100|1|100"}));
}

}  // namespace
