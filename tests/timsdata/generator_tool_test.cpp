// The generator tool end to end: presets and options give readable acquisitions of the stated shape,
// equal seeds give equal files, explicit JSON frames land as described, and bad settings are refused
// with a message naming the file and the setting.
#include "platform/timsdata/timsdata.h"
#include "support/test_support.h"
#include "timsdata_test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <cmath>

using namespace testsupport;
using namespace timsdatatest;

namespace {

// Runs the built ventrel-tdf-generator with the given arguments; every caller here except the
// usage check passes the output directory as the last argument.
ProcessResult generate(const QStringList& arguments)
{
    return runProgram(toolPath("ventrel-tdf-generator"), arguments);
}

}  // namespace

// Traces the shape: 3 cycles of 1 MS1, 2 PASEF and 1 diaPASEF frame give 3 × 4 = 12 frames, and 5
// precursors in each of the 6 PASEF frames give 30 precursors.
TEST(TdfGeneratorTool, OptionsShapeTheRunAndSeedsRepeatIt)
{
    QTemporaryDir dir;
    const QString first = dir.path() + "/first.d";
    const QStringList options = {"--size",       "small", "--cycles", "3",   "--pasef-frames", "2", "--precursors", "5",
                                 "--dia-frames", "1",     "--scans",  "120", "--seed",         "9"};
    const ProcessResult result = generate(options + QStringList{first});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QString tdf = first + "/analysis.tdf";
    // The peak total is read back from the written table rather than fixed, so the summary line
    // must agree with what the Frames rows hold.
    const QString totalPeaks = queryValue(tdf, "SELECT SUM(NumPeaks) FROM Frames");
    EXPECT_EQ(result.outLines(), QStringList({"wrote " + first +
                                              ": 12 frames (3 MS1, 6 PASEF, 3 diaPASEF), 30 "
                                              "precursors, " +
                                              totalPeaks + " peaks"}));
    // Matching the summary's counts 3, 6 and 3 to these rows ties MsMsType 0, 8 and 9 to MS1,
    // PASEF and diaPASEF; --scans 120 must reach every frame.
    EXPECT_EQ(queryRows(tdf, "SELECT MsMsType, COUNT(*), MIN(NumScans), MAX(NumScans) FROM Frames GROUP BY 1"),
              QStringList({"0|3|120|120", "8|6|120|120", "9|3|120|120"}));
    EXPECT_EQ(queryValue(tdf, "SELECT COUNT(*) FROM DiaFrameMsMsWindows"), "4");  // the small preset's windows
    EXPECT_EQ(queryValue(tdf, "SELECT Value FROM GlobalMetadata WHERE Key = 'TimsCompressionType'"), "2");

    // A zero handle means the open failed; lastError() then holds the reason.
    const uint64_t handle = tims_open_v2(first.toUtf8().constData(), 1, 1);
    ASSERT_NE(handle, 0u) << lastError();
    // Every frame must decode across all its 120 scans with no error.
    for (int frame = 1; frame <= 12; ++frame)
        EXPECT_EQ(readImage(handle, frame, 0, 120).error, "") << "frame " << frame;
    tims_close(handle);

    const QString again = dir.path() + "/again.d";
    const QString otherSeed = dir.path() + "/other.d";
    // Same options and seed, written to a second directory, to check that the binary file repeats
    // byte for byte.
    ASSERT_EQ(generate(options + QStringList{again}).status, 0);
    // The later --seed 10 must take over from the 9 already in options, or the bytes would equal
    // the first run's.
    ASSERT_EQ(generate(options + QStringList{"--seed", "10", otherSeed}).status, 0);
    EXPECT_EQ(readBytes(first + "/analysis.tdf_bin"), readBytes(again + "/analysis.tdf_bin"));
    EXPECT_NE(readBytes(first + "/analysis.tdf_bin"), readBytes(otherSeed + "/analysis.tdf_bin"));
}

// Fields left out take defaults: msms_type 0, polarity '+', and the top-level 10 scans, which the
// third frame overrides with 6.
TEST(TdfGeneratorTool, ExplicitFramesAreWrittenAsDescribed)
{
    QTemporaryDir dir;
    const QString json = dir.path() + "/frames.json";
    writeTextFile(json, R"({
      "scans": 10,
      "dia_window_groups": [{"id": 3, "windows": [{"scan_begin": 0, "scan_end": 4, "mz": 600, "width": 25,
                                                    "collision_energy": 32.5}]}],
      "frames": [
        {"time": 1.0, "peaks": [[2, 500.0, 40], [2, 500.008, 41], [0, 1234.5, 7]]},
        {"msms_type": 8, "time": 1.1, "tof_peaks": [[4, 100000, 9]],
         "precursors": [{"mz": 500.0, "scan_begin": 2, "scan_end": 6, "scan_number": 3.5, "parent": 1,
                         "collision_energy": 25, "isolation_width": 2.5, "charge": 2}]},
        {"msms_type": 9, "time": 1.2, "window_group": 3, "polarity": "-", "scans": 6},
        {"msms_type": 2, "time": 1.3, "no_data": true,
         "msms_info": {"parent": 1, "trigger_mass": 700.25, "collision_energy": 30}}
      ]})");
    const QString path = dir.path() + "/explicit.d";
    const ProcessResult result = generate({"--json", json, path});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    const QString tdf = path + "/analysis.tdf";
    // ScanMode follows MsMsType in each row, and TimsId is NULL only for the no_data frame, which
    // also has no peaks.
    EXPECT_EQ(queryRows(tdf,
                        "SELECT Id, Time, Polarity, MsMsType, ScanMode, NumScans, NumPeaks, TimsId IS NULL "
                        "FROM Frames ORDER BY Id"),
              QStringList({"1|1.0|+|0|0|10|3|0", "2|1.1|+|8|8|10|1|0", "3|1.2|-|9|9|6|0|0", "4|1.3|+|2|2|10|0|1"}));
    // The precursor given in frame 2's JSON keeps its mz as LargestPeakMz and carries parent frame
    // 1.
    EXPECT_EQ(queryRows(tdf,
                        "SELECT Frame, ScanNumBegin, ScanNumEnd, IsolationMz, IsolationWidth, CollisionEnergy, "
                        "LargestPeakMz, Charge, ScanNumber, Parent FROM PasefFrameMsMsInfo "
                        "JOIN Precursors ON Precursors.Id = Precursor"),
              QStringList({"2|2|6|500.0|2.5|25.0|500.0|2|3.5|1"}));
    // Frame 3 is tied to window group 3.
    EXPECT_EQ(queryRows(tdf, "SELECT * FROM DiaFrameMsMsInfo"), QStringList({"3|3"}));
    EXPECT_EQ(queryRows(tdf, "SELECT * FROM DiaFrameMsMsWindows"), QStringList({"3|0|4|600.0|25.0|32.5"}));
    // The msms_type 2 frame's msms_info lands in FrameMsMsInfo rather than the PASEF tables.
    EXPECT_EQ(queryRows(tdf, "SELECT Frame, Parent, TriggerMass, CollisionEnergy FROM FrameMsMsInfo"),
              QStringList({"4|1|700.25|30.0"}));

    const uint64_t handle = tims_open_v2(path.toUtf8().constData(), 1, 1);
    ASSERT_NE(handle, 0u) << lastError();
    const FrameImage ms1 = readImage(handle, 1, 0, 10);
    ASSERT_EQ(ms1.error, "");
    // Scan 2 gets two peaks from 500.0 and 500.008, so these m/z values must fall on different TOF
    // positions.
    ASSERT_EQ(ms1.count(0), 1u);
    ASSERT_EQ(ms1.count(2), 2u);
    // Each m/z lands on the TOF position nearest to it: within half a position's width.
    const struct {
        // k is the peak's place within its scan; the two scan-2 peaks are expected in rising m/z
        // order.
        uint32_t scan, k, intensity;
        double mz;
    } expected[] = {{0, 0, 7, 1234.5}, {2, 0, 40, 500.0}, {2, 1, 41, 500.008}};
    for (const auto& peak : expected) {
        const double tof = ms1.tof(peak.scan, peak.k);
        // Half a position either side of the TOF index gives the m/z span that rounds to it. This
        // relies on m/z rising with the TOF index, so bounds[0] is the low end.
        const double around[] = {tof - 0.5, tof + 0.5};
        double bounds[2] = {};
        // A return of 1 means the conversion succeeded.
        ASSERT_EQ(tims_index_to_mz(handle, 1, around, bounds, 2), 1u);
        EXPECT_GE(peak.mz, bounds[0]) << peak.mz;
        EXPECT_LE(peak.mz, bounds[1]) << peak.mz;
        EXPECT_EQ(ms1.intensity(peak.scan, peak.k), peak.intensity);
    }
    const FrameImage pasef = readImage(handle, 2, 0, 10);
    ASSERT_EQ(pasef.error, "");
    ASSERT_EQ(pasef.count(4), 1u);
    // tof_peaks skip the m/z conversion: TOF 100000 is stored exactly as given.
    EXPECT_EQ(pasef.tof(4, 0), 100000u);
    EXPECT_EQ(pasef.intensity(4, 0), 9u);
    const FrameImage empty = readImage(handle, 4, 0, 10);
    // The no_data frame still decodes to its 10 scans, all empty, so the image is ten zero words.
    EXPECT_EQ(empty.words, std::vector<uint32_t>(10, 0u));
    tims_close(handle);
}

TEST(TdfGeneratorTool, BadSettingsAreRefusedWithTheirName)
{
    QTemporaryDir dir;
    const QString json = dir.path() + "/bad.json";
    // Status 1 is expected for bad values and status 2 for an unknown argument. In the frame cap
    // case, 6.44e+09 is 3 × 2147483647, so each default cycle counts as 3 frames. JSON offsets
    // count from 0: 11 is the end of the 11-character text, and 14 is the opening quote of the
    // second "cycles".
    const struct {
        const char* content;  // of the JSON file, or nullptr to pass `arguments` alone
        QStringList arguments;
        int status;
        QString expected;  // first line of the standard error, %JSON% for the file
    } cases[] = {
        {R"({"cycels": 3})", {}, 1, "ventrel-tdf-generator: '%JSON%': \"cycels\" is not a known setting"},
        {R"({"scans": -4})", {}, 1, "ventrel-tdf-generator: '%JSON%': \"scans\" must be a whole number from 0 on"},
        {R"({"mz_range": [900, 100]})",
         {},
         1,
         "ventrel-tdf-generator: '%JSON%': \"mz_range\" must be [low, high] with 0 < low < high"},
        {R"({"scans": 5, "frames": [{"peaks": [[1, 500, 3], [5, 600, 3]]}]})",
         {},
         1,
         "ventrel-tdf-generator: '%JSON%': frames[0].peaks[1]: scan 5 is not one of the frame's 5 scans"},
        {"{\"cycles\": ", {}, 1, "ventrel-tdf-generator: '%JSON%' is not valid JSON at offset 11: unterminated object"},
        {nullptr, {"--size", "huge"}, 1, "ventrel-tdf-generator: unknown size 'huge' (tiny, small, medium or large)"},
        {nullptr, {"--peaks", "many"}, 1, "ventrel-tdf-generator: --peaks needs a number, not 'many'"},
        {nullptr,
         {"--precursors", "30", "--scans", "20"},
         1,
         "ventrel-tdf-generator: more precursors per PASEF frame (30) than scans (20)"},
        {nullptr, {"--bogus"}, 2, "ventrel-tdf-generator: unexpected argument '--bogus'"},
        // Sizes are capped, so that a mistyped count cannot fill the disk.
        {nullptr,
         {"--cycles", "2147483647"},
         1,
         "ventrel-tdf-generator: the number of frames (6.44e+09) is more than 1000000, the most the generator writes"},
        {nullptr,
         {"--scans", "20000"},
         1,
         "ventrel-tdf-generator: the number of scans per frame (2e+04) is more than 10000, the most the generator "
         "writes"},
        {nullptr,
         {"--peaks", "1e300"},
         1,
         "ventrel-tdf-generator: the mean number of peaks per scan (1e+300) is more than 10000"},
        {nullptr,
         {"--cycles", "3000", "--scans", "1000", "--peaks", "100"},
         1,
         "ventrel-tdf-generator: the expected number of peaks (3.18e+08) is more than 200000000"},
        {R"({"cycles": 2, "cycles": 3})",
         {},
         1,
         "ventrel-tdf-generator: '%JSON%' is not valid JSON at offset 14: the key \"cycles\" appears twice"},
    };
    // Each case writes to its own out1.d, out2.d and so on, so an output left by one case cannot
    // affect the next.
    int serial = 0;
    for (const auto& testCase : cases) {
        QStringList arguments = testCase.arguments;
        // Every JSON case overwrites the same bad.json, which is why %JSON% always stands for that
        // one path.
        if (testCase.content) {
            writeTextFile(json, testCase.content);
            arguments << "--json" << json;
        }
        arguments << dir.path() + QString("/out%1.d").arg(++serial);
        const ProcessResult result = generate(arguments);
        // The expected message is streamed with the status so that a failure shows which case it
        // was.
        EXPECT_EQ(result.status, testCase.status) << testCase.expected.toStdString();
        QString expected = testCase.expected;
        expected.replace("%JSON%", json);
        // The ASSERT stops the loop before first() can be called on an empty list.
        ASSERT_FALSE(result.errLines().isEmpty()) << expected.toStdString();
        // Only the start of the first line is compared, so the tool may add more text after it.
        EXPECT_TRUE(result.errLines().first().startsWith(expected))
            << result.errLines().first().toStdString() << "\nexpected: " << expected.toStdString();
    }
    // No output directory: the usage.
    const ProcessResult usage = generate({});
    // A missing output directory exits with 2, as an unexpected argument does, and prints the
    // usage line.
    EXPECT_EQ(usage.status, 2);
    EXPECT_TRUE(usage.err.startsWith("usage: ventrel-tdf-generator [options] OUTPUT.d\n"));
}
