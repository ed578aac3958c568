// Thermo raw files through the built program, read back from the document: segment joins, parents along
// precursor chains, MSE energy groups and window chunks, the three ways of building peaks, the polarity
// filter, UV scans and the embedded radio trace, and the failures with their statuses.
#include "conversion_support.h"
#include "support/qt_printers.h"
#include "vemo/thermo_store_fixture.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

using conversion::describe;

// Top-level scans and their MS/MS scans: "scan index|level|polarity|parent's scan index (0: none)".
const char* const kScanTree =
    "SELECT s.scan_index, s.mass_spec_pos, s.polarity, IFNULL(p.scan_index, 0) FROM scans s "
    "LEFT JOIN msms_scandata m ON m.scan_id = s.id LEFT JOIN scans p ON p.id = m.parent_scan_id "
    "ORDER BY s.scan_index";

class ThermoConversion : public testing::Test {
protected:
    // A QTemporaryDir that could not be created would leave every path below without a home, so
    // each test stops here instead.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Writes `json` as run.raw and converts it into out.db with `args` in front of the paths.
    conversion::Run convert(const QString& json, const QStringList& args)
    {
        // Each call rebuilds run.raw from `json`, so cases in one test never see the previous
        // case's file; a failed build is reported but the conversion still runs.
        const testsupport::ProcessResult built = ThermoStoreFixture::build(json, dir.filePath("run.raw"));
        EXPECT_EQ(built.status, 0) << built.err.toStdString();
        // out.db is deleted before each run so that the document read back, and the existence
        // check of failing cases, belong to this conversion alone.
        QFile::remove(document());
        // The program gets the bare names run.raw and out.db, with dir.path() passed along, so
        // `args` such as -m, -P or -u come first on the command line.
        return conversion::ventrel(args + QStringList{"run.raw", "out.db"}, dir.path());
    }
    QString document() const { return dir.filePath("out.db"); }
    QStringList rows(const QString& sql) const { return testsupport::queryRows(document(), sql); }
    // "m/z|signal" of the points of one scan, in m/z order.
    QStringList pointsOf(int scanIndex) const
    {
        // Points are ordered by m/z, not by insertion, so expected lists are written in ascending
        // m/z whatever order the scan produced them in.
        return rows(QString("SELECT d.mz, d.signal FROM ms_specdata d JOIN scans s ON s.id = d.scan_id "
                            "WHERE s.scan_index = %1 ORDER BY d.mz")
                        .arg(scanIndex));
    }

    QTemporaryDir dir;
};

TEST_F(ThermoConversion, DdsRunJoinsAbuttingSegmentsAndHangsMsMsScansBelowTheirParents)
{
    // Scan 2's window starts at 400, exactly where scan 1's ends, so it is joined into scan 1;
    // scans 9–11 have windows ending at 0 or below and stay separate.
    const auto run = convert(R"({"instrument_model": 8, "ms_scans": [
        {"level": 1, "rt": 60, "window": [100, 400], "mz": [150, 400], "intensity": [10, 5]},
        {"level": 1, "rt": 61, "window": [400, 800], "mz": [400, 600], "intensity": [7, 20]},
        {"level": 2, "rt": 62, "precursor_mz": 600, "collision_energy": 35, "activation": 1,
         "precursors": [600], "energies": [35], "mz": [100], "intensity": [1]},
        {"level": 2, "rt": 63, "precursors": [150], "energies": [35], "mz": [90], "intensity": [1]},
        {"level": 2, "rt": 64, "polarity": 2, "precursors": [150], "energies": [35]},
        {"level": 2, "rt": 65},
        {"level": 1, "rt": 66, "window": [900, 1000], "in_source": true, "mz": [950], "intensity": [3]},
        {"level": 1, "rt": 67, "mz": [10], "intensity": [1]},
        {"level": 1, "rt": 68, "window": [0, 100], "mz": [20], "intensity": [1]},
        {"level": 1, "rt": 69, "window": [-10, -5]},
        {"level": 1, "rt": 70, "window": [-5, 50]}]})",
                             {"-m", "DDS"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // Only scan 5, negative with precursor 150, is warned about; scan 6, which lists no
    // precursors, also ends without a parent but raises no warning.
    EXPECT_EQ(run.problems(), QStringList{"[WARNING] No parent scan available for scan: 5"});
    EXPECT_EQ(rows("SELECT name, mode, device FROM acquisitions"), QStringList{"run.raw|DDS|Thermo Orbitrap"});
    EXPECT_EQ(rows("SELECT g.scan_group_index, t.type FROM scan_groups g JOIN scan_group_types t "
                   "ON t.scan_group_id = g.id"),
              QStringList{"1|DDS"});
    // Scan 2 continues scan 1 (400.0 = 400.0) and leaves no scan of its own; windows ending at 0 or
    // below never continue into the next scan (8 → 9, 10 → 11).
    EXPECT_EQ(rows(kScanTree), (QStringList{"1|1|+|0", "3|2|+|1", "4|2|+|1", "5|2|-|0", "6|2|+|0", "7|1|+|0", "8|1|+|0",
                                            "9|1|+|0", "10|1|+|0", "11|1|+|0"}));
    // The joined scan sums the shared m/z: 400 has 5 from scan 1 and 7 from scan 2, giving 12.0,
    // while 600 with 20 comes from scan 2 alone.
    EXPECT_EQ(pointsOf(1), (QStringList{"150.0|10.0", "400.0|12.0", "600.0|20.0"}));
    // Times are minutes: rt 60 s becomes 1.000000 and rt 66 s becomes 1.100000; the in-source scan
    // 7 stores 0.0 where scan 1 stores -1.0.
    EXPECT_EQ(rows("SELECT scan_index, printf('%.6f', time), in_source_ce, ionization, analyzer, type FROM scans "
                   "WHERE scan_index IN (1, 7)"),
              (QStringList{"1|1.000000|-1.0|ESI|FT|FULL", "7|1.100000|0.0|ESI|FT|FULL"}));
    // Activation 1 in the raw file is stored as CID, with the precursor and energy of scan 3.
    EXPECT_EQ(rows("SELECT s.scan_index, m.precursor_mz, m.collision_energy, m.activation FROM msms_scandata m "
                   "JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 3"),
              QStringList{"3|600.0|35.0|CID"});
}

TEST_F(ThermoConversion, ParentsAreFoundAlongThePrecursorChain)
{
    const auto run = convert(R"({"ms_scans": [
        {"level": 1},
        {"level": 2, "precursor_mz": 500, "collision_energy": 35, "precursors": [500], "energies": [35]},
        {"level": 2, "precursor_mz": 500.004, "collision_energy": 35.4, "precursors": [500.004], "energies": [35.4]},
        {"level": 2, "precursor_mz": 510, "collision_energy": 35, "precursors": [510], "energies": [35]},
        {"level": 3, "precursor_mz": 300, "precursors": [500, 300], "energies": [35, 35]},
        {"level": 3, "precursor_mz": 300, "precursors": [500, 300], "energies": [36, 35]},
        {"level": 1},
        {"level": 3, "precursor_mz": 300, "collision_energy": 35, "precursors": [500, 300], "energies": [35, 35]},
        {"level": 4, "precursors": [500, 300, 200], "energies": [35, 35, 35]}]})",
                             {"-m", "DDS"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // 5: the newest MS2 isolated within 0.005 of 500 at an energy within 0.5 of 35 is 3, not 4.
    // 6: no MS2 matches energy 36, so the walk reaches MS scan 1. 8: the newest scan is an MS scan.
    // 9: its candidate 8 hangs below an MS scan, not an MS2 scan: no parent.
    EXPECT_EQ(rows(kScanTree), (QStringList{"1|1|+|0", "2|2|+|1", "3|2|+|1", "4|2|+|1", "5|3|+|3", "6|3|+|1", "7|1|+|0",
                                            "8|3|+|7", "9|4|+|0"}));
    EXPECT_EQ(run.problems(), QStringList{"[WARNING] No parent scan available for scan: 9"});
}

TEST_F(ThermoConversion, MseGroupsMsMsScansByActivationAndEnergyAndChunksTheirWindows)
{
    const auto run = convert(R"({"ms_scans": [
        {"level": 1, "mz": [100], "intensity": [1]},
        {"level": 2, "activation": 1, "collision_energy": 20.0},
        {"level": 2, "activation": 1, "collision_energy": 20.005},
        {"level": 2, "activation": 1, "collision_energy": 20.02},
        {"level": 2, "activation": 6, "collision_energy": 20.0},
        {"level": 2, "activation": 1, "collision_energy": 30, "window_chunk": true, "precursor_mz": 500,
         "precursors": [495, 505], "energies": [30, 30], "has_precursor_list": false, "isolation_offset": 5},
        {"level": 2, "activation": 1, "collision_energy": 30, "window_chunk": true,
         "precursors": [490.00005, 510], "has_precursor_list": false},
        {"level": 2, "activation": 1, "collision_energy": 30, "window_chunk": true,
         "precursors": [600], "has_precursor_list": false, "isolation_offset": 10}]})",
                             {"-m", "MSE"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // Energies 20.0 and 20.005 share group 2, while 20.02 gets group 3; the same energy 20.0 with
    // activation 6 gets group 4, so activation also splits groups. The window-chunk scans form one
    // group at energy 30.
    EXPECT_EQ(rows("SELECT g.scan_group_index, t.type, t.energy FROM scan_groups g JOIN scan_group_types t "
                   "ON t.scan_group_id = g.id ORDER BY g.scan_group_index"),
              (QStringList{"1|Low-Energy MS|0.0", "2|High-Energy MS|20.0", "3|High-Energy MS|20.02",
                           "4|High-Energy MS|20.0", "5|Chunk MZ MS|30.0"}));
    // Scans outside chunked groups carry chunk index -1; scans 6 and 7 fall in chunk 1 and scan 8
    // in chunk 2.
    EXPECT_EQ(rows("SELECT s.scan_index, g.scan_group_index, s.scan_group_chunk_index FROM scans s "
                   "JOIN scan_groups g ON g.id = s.scan_group_id ORDER BY s.scan_index"),
              (QStringList{"1|1|-1", "2|2|-1", "3|2|-1", "4|3|-1", "5|4|-1", "6|5|1", "7|5|1", "8|5|2"}));
    // Chunk 2 is scan 8's precursor 600 with isolation offset 10, giving 590.0–610.0; chunk 1 is
    // stored as 490.0–510.0, which matches scan 7's precursors 490.00005 and 510 at the stored
    // precision.
    EXPECT_EQ(rows("SELECT g.scan_group_index, c.chunk_index, c.type, c.min, c.max FROM scan_group_chunks c "
                   "JOIN scan_groups g ON g.id = c.scan_group_id"),
              (QStringList{"5|1|MZ|490.0|510.0", "5|2|MZ|590.0|610.0"}));
}

TEST_F(ThermoConversion, PeaksAreStoredCentroidsCentroidedProfilesOrKeptProfiles)
{
    const QString json = R"({"ms_scans": [
        {"level": 1, "rt": 1, "mz": [200, 200, 201], "intensity": [1, 4, 2]},
        {"level": 1, "rt": 2, "profile": true, "mz": [300, 300.01, 300.02], "intensity": [5, 9, 5],
         "centroids": {"mz": [300.01], "intensity": [99]}},
        {"level": 1, "rt": 3, "profile": true, "mz": [400.00, 400.01, 400.02, 400.03, 400.04, 400.05, 400.06],
         "intensity": [0, 10, 40, 80, 40, 10, 0]},
        {"level": 1, "rt": 4, "profile": true, "mz": [500, 500, 500.01], "intensity": [2, 3, 1]}]})";
    const auto centroided = convert(json, {"-m", "DDS"});
    ASSERT_EQ(centroided.status, 0) << describe(centroided);
    // Scan 1 lists m/z 200 twice with intensities 1 and 4; only 4.0 survives, not their sum of 5.
    EXPECT_EQ(pointsOf(1), (QStringList{"200.0|4.0", "201.0|2.0"})) << "centroids keep the last of an m/z";
    EXPECT_EQ(pointsOf(2), QStringList{"300.01|99.0"}) << "the library's own centroids";
    // Scan 3 is a symmetric profile peak whose top, 80, lies at 400.03. The centroid must fall
    // between 400.02 and 400.04 rather than on an exact value.
    const QStringList centroid = pointsOf(3);
    ASSERT_EQ(centroid.size(), 1) << "the profile peak is centroided";
    const double mz = centroid.first().section('|', 0, 0).toDouble();
    EXPECT_GT(mz, 400.02);
    EXPECT_LT(mz, 400.04);

    // With -p the same file is converted again and profiles are kept point by point, so scan 2's
    // library centroid of 99 gives way to its three profile points.
    const auto kept = convert(json, {"-m", "DDS", "-p"});
    ASSERT_EQ(kept.status, 0) << describe(kept);
    EXPECT_EQ(pointsOf(1), (QStringList{"200.0|4.0", "201.0|2.0"}));
    EXPECT_EQ(pointsOf(2), (QStringList{"300.0|5.0", "300.01|9.0", "300.02|5.0"}));
    EXPECT_EQ(pointsOf(3).size(), 7);
    // The two points at m/z 500 carry 2 and 3, which are stored as one point of 5.0.
    EXPECT_EQ(pointsOf(4), (QStringList{"500.0|5.0", "500.01|1.0"})) << "equal m/z of a kept profile are summed";
}

TEST_F(ThermoConversion, ThePolarityFilterKeepsOnlyTheAskedPolarity)
{
    const QString json = R"({"ms_scans": [
        {"level": 1, "polarity": 1}, {"level": 1, "polarity": 2}, {"level": 1, "polarity": 3},
        {"level": 1, "polarity": 0}, {"level": 1, "polarity": 9}, {"level": 1, "polarity": 2}]})";
    struct Case {
        QStringList args;
        QStringList scans;
    };
    // Without a filter all six scans stay: polarity 3 is stored as "+-" and polarities 0 and 9 as
    // empty. "POS" and "neg" show the option's case is not significant. The kept scans keep their
    // original indices (2 and 6), so filtering does not renumber them.
    const std::vector<Case> cases{
        {{}, {"1|+", "2|-", "3|+-", "4|", "5|", "6|-"}},
        {{"-P", "POS"}, {"1|+"}},
        {{"-P", "neg"}, {"2|-", "6|-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto run = convert(json, QStringList{"-m", "DDS"} + c.args);
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(rows("SELECT scan_index, polarity FROM scans ORDER BY scan_index"), c.scans);
    }
}

TEST_F(ThermoConversion, UVScansAreStoredInMinutesAndEmptyOnesAreSkipped)
{
    const QString json = R"({"ms_scans": [{"level": 1}], "uv_scans": [
        {"time": 30, "points": [[254, 0.5], [220, 1.5]]}, {"time": 36}, {"time": 42, "points": [[254, 2]]}]})";
    // -u asks for UV scans; -v 3 only raises the log level.
    const auto run = convert(json, {"-m", "DDS", "-u", "-v", "3"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // Times become minutes: 30 s gives 0.5 and 42 s gives 0.7. The pointless scan at 36 s is
    // dropped, yet the third scan keeps index 3, and points keep their file order, 254 before 220.
    EXPECT_EQ(rows("SELECT g.scan_group_index, s.scan_index, s.time, d.wavelength, d.signal FROM uv_specdata d "
                   "JOIN uv_scans s ON s.id = d.uv_scan_id JOIN uv_scan_groups g ON g.id = s.uv_scan_group_id "
                   "ORDER BY d.id"),
              (QStringList{"1|1|0.5|254.0|0.5", "1|1|0.5|220.0|1.5", "1|3|0.7|254.0|2.0"}));

    // Without -u the same file yields no UV scans at all.
    const auto withoutUV = convert(json, {"-m", "DDS"});
    ASSERT_EQ(withoutUV.status, 0) << describe(withoutUV);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM uv_scans"), QStringList{"0"});
}

TEST_F(ThermoConversion, AnAnalogChannelBecomesTheEmbeddedRadioTrace)
{
    const QString json = R"({"ms_scans": [{"level": 1}], "analog": [
        {"channel": 0, "times": [0.5], "samples": [1]},
        {"channel": 2, "times": [0.5, 1.0], "samples": [5]},
        {"channel": 3, "times": [0.25, 0.75, 0.75], "samples": [6, 7, 8]},
        {"channel": 4, "times": [1], "samples": [9]}]})";
    struct Case {
        QString channel;
        QStringList radio;  // "acquisition name|trace name|time|cpm"
        QStringList problems;
    };
    // Channel 3 has two samples at 0.75, and only the last (8) is kept. Channel 2 has two times
    // but one sample and is dropped with a warning. Channel 1 is absent from the file, so it gives
    // an empty chromatogram. Channel 4 exceeds the highest channel, 3. Every stored trace has an
    // empty name.
    const std::vector<Case> cases{
        {"0", {"EMBEDDED 0||0.5|1.0"}, {}},
        {"3", {"EMBEDDED 3||0.25|6.0", "EMBEDDED 3||0.75|8.0"}, {}},
        {"2", {}, {"[WARNING] time size: 2 vs intensity: 1"}},
        {"1", {}, {"[WARNING] Empty chromatogram for radio trace: 1"}},
        {"4", {}, {"[WARNING] radio trace number too high: 4, max is: 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel.toStdString());
        const auto run = convert(json, {"-m", "DDS", "-M", c.channel});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(run.problems(), c.problems);
        EXPECT_EQ(rows("SELECT a.name, c.name, d.time, d.cpm FROM radio_chromatogram_data d "
                       "JOIN radio_chromatograms c ON c.id = d.radio_chromatogram_id "
                       "JOIN radio_acquisitions a ON a.id = c.radio_acquisition_id ORDER BY d.time"),
                  c.radio);
    }
}

TEST_F(ThermoConversion, FilesThatContradictThemselvesAbortAndUnreadableOnesFail)
{
    struct Case {
        const char* name;
        QString json;
        int status;
        QStringList problems;
    };
    // These two lines close every failure of the raw reader, after the library's own message.
    const QStringList readFailure{"[ERROR] Error during input file conversion",
                                  "[ERROR] Error during XCalibur Raw file conversion"};
    // Status 2 goes with a CRITICAL abort on contradictory content, 1 with a failing library read,
    // and 0 with an unknown instrument, which only warns and falls back to ORBITRAP.
    const std::vector<Case> cases{
        {"MS level 0", R"({"ms_scans": [{"level": 1}, {"level": 0}]})", 2, {"[CRITICAL] ABORT(Unvalid MS Level 0)"}},
        {"MS level below 0", R"({"ms_scans": [{"level": -1}]})", 2, {"[CRITICAL] ABORT(Unvalid MS Level -1)"}},
        {"chain shorter than the level",
         R"({"ms_scans": [{"level": 1}, {"level": 3, "precursors": [500], "energies": [35]}]})",
         2,
         {"[CRITICAL] ABORT(Inconsistent position and collision list: 3 1)"}},
        {"fewer energies than precursors",
         R"({"ms_scans": [{"level": 1}, {"level": 2, "precursors": [500], "energies": []}]})",
         2,
         {"[CRITICAL] ABORT(Inconsistent collision energy and array size: 0 1)"}},
        {"MS scan the library cannot produce",
         R"({"ms_scans": [{"level": 1}, null]})",
         2,
         {"[CRITICAL] ABORT(empty scan object)"}},
        {"UV scan the library cannot produce",
         R"({"ms_scans": [{"level": 1}], "uv_scans": [null]})",
         2,
         {"[CRITICAL] ABORT(empty UV scan object)"}},
        {"failing library",
         R"({"ms_scans": [{"level": 1}, {"level": 1}],
             "failures": [{"operation": "ms_scan", "number": 2, "message": "checksum error in scan 2"}]})",
         1, QStringList{"[ERROR] vemo exception: checksum error in scan 2"} + readFailure},
        {"unknown instrument",
         R"({"instrument_model": 99})",
         0,
         {"[WARNING] Unexpected acquisition device, setting device to ORBITRAP"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // -u is passed to every case so that the null UV scan is actually read and reaches its
        // abort.
        const auto run = convert(c.json, {"-m", "DDS", "-u"});
        EXPECT_EQ(run.status, c.status) << describe(run);
        EXPECT_EQ(run.problems(), c.problems);
        // Together with the removal in convert, this shows a document exists after a run exactly
        // when the status is 0.
        EXPECT_EQ(QFileInfo::exists(document()), c.status == 0) << "a failed conversion writes nothing";
    }
}

}  // namespace
