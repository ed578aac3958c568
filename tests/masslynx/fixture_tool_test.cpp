// ventrel-fixture masslynx: descriptions that cannot be read back are refused with their place, side
// files are written as the readers expect them, and generated signals have the promised shape.
#include "c_api.h"
#include "raw_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

QString storeFile(const QString& raw)
{
    return QDir(raw).filePath(MASSLYNX_STORE_FILE_NAME);
}

// Three distinct usage mistakes are each expected to exit with status 2, which keeps them apart
// from status 1 for a description that was read but refused. Those mistakes are no arguments, an
// unknown command, and masslynx with only one of its two paths.
TEST(MassLynxFixtureTool, UsageErrorsExitWithTwo)
{
    const QString tool = testsupport::toolPath("ventrel-fixture");
    const testsupport::ProcessResult none = testsupport::runProgram(tool, {});
    EXPECT_EQ(none.status, 2);
    // Only containment is checked for the no-argument case, while the missing-path case below pins
    // the whole message, newline included.
    EXPECT_TRUE(none.err.contains("ventrel-fixture masslynx DESCRIPTION.json OUT.raw")) << none.err.toStdString();
    const testsupport::ProcessResult unknown = testsupport::runProgram(tool, {"thermo-ish"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.err.startsWith("ventrel-fixture: unknown command 'thermo-ish'")) << unknown.err.toStdString();
    const testsupport::ProcessResult missing = testsupport::runProgram(tool, {"masslynx", "only-one.json"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "usage: ventrel-fixture masslynx DESCRIPTION.json OUT.raw\n");
}

// Each case writes one bad description and expects status 1 with stderr exactly "ventrel-fixture
// masslynx: <path>: <message>\n". The message locates the fault by its JSON path (for example
// functions[0].scans[0].flags[1]), or by line number when the text does not parse at all.
TEST(MassLynxFixtureTool, UnreadableDescriptionsAreRefusedWithTheirPlace)
{
    struct Case {
        const char* json;
        const char* message;  // after "ventrel-fixture masslynx: <description>: "
    };
    const Case cases[] = {
        {"{\"functions\": [\n", "not valid JSON at line 2 (unterminated array)"},
        {R"({"functons": []})",
         "unknown key 'functons' (expected one of: comment, item_delimiter, scan_item_names, "
         "functions, analog, lock_mass, ccs, failures, extern_inf, cdt_files)"},
        {R"({"functions": [{"scans": [{"rt": 1, "masses": [1, 2], "intensities": [3]}]}]})",
         "functions[0].scans[0]: scan 0 of function 0 has 2 masses and 1 intensities"},
        {R"({"functions": [{"scans": [{"rt": 1, "flags": [0]}]}]})",
         "functions[0].scans[0]: scan 0 of function 0 has 1 flags for no points"},
        {R"({"functions": [{"scans": [{"rt": 1, "masses": [1, 2], "intensities": [3, 4], "flags": [0, 300]}]}]})",
         "functions[0].scans[0].flags[1]: expected a byte value from 0 to 255"},
        {R"({"functions": [{"scans": [{"masses": []}]}]})", "functions[0].scans[0].rt: expected a number"},
        {R"({"functions": [{"scans": [], "generate": {"scans": 1}}]})",
         "functions[0]: give either \"scans\" or \"generate\", not both"},
        {R"({"functions": [{"generate": {"scans": 2, "peeks": 3}}]})",
         "functions[0].generate: unknown key 'peeks' (expected one of: scans, rt_start, rt_end, mass_range, peaks, "
         "profile, peak_width, points_per_peak, rt_width, max_intensity, noise, noise_points, saturation, seed)"},
        {R"({"functions": [{"items": {"462": "4,5"}}]})",
         "functions[0]: the value of scan item 462 '4,5' contains the item delimiter ','"},
        {R"({"functions": [{"items": {"collision": 4}}]})",
         "functions[0].items: scan item codes are whole numbers, not 'collision'"},
        {R"({"functions": [{"scans": [{"rt": 1}], "drift": {"times": [1], "scans": [{"bins": [{"bin": 1}]}]}}]})",
         "functions[0].drift.scans[0].bins[0]: drift bin 1 of function 0 has not been added"},
        {R"({"failures": [{"operation": "readScans", "code": 3}]})",
         "failures[0].operation: unknown operation 'readScans' (use the library function's name, e.g. readScanFlags)"},
        {R"({"failures": [{"operation": "readScan", "drift_bin": 2, "code": 3}]})",
         "failures[0]: the failure of readScan names a drift bin, but readScan takes none"},
        {R"({"failures": [{"operation": "readScan", "code": 0}]})",
         "failures[0]: the failure of readScan needs a non-zero code (0 means success)"},
        {R"({"failures": [{"operation": "readChannel", "channel": 1, "function": 1, "code": 3}]})",
         "failures[0]: give only one of \"function\" and \"channel\""},
        {R"({"lock_mass": {"reference": 556.3, "corrected": true}})",
         "lock_mass: lock mass: corrected data needs the positive lock mass it was corrected with (applied_lock_mass)"},
        {R"({"analog": [{"times": [1], "values": [2]}]})",
         "analog[0]: needs a \"description\" (a text, or null for none)"},
        {R"({"cdt_files": ["sub/_FUNC001.CDT"]})", "cdt_files[0]: a file name without directories is expected"},
        {R"({"functions": [{"scans": [{"rt": 1, "masses": [1e39], "intensities": [1]}]}]})",
         "functions[0].scans[0].masses[0]: expected a number within the range of a 32-bit float"},
        {R"({"functions": [{"continuum": true, "generate": {"scans": 2, "peak_width": 0}}]})",
         "functions[0].generate.peak_width: must be positive"},
        {R"({"analog": [{"description": "RAD 1", "generate": {"width": 0}}]})",
         "analog[0].generate.width: must be positive"},
        // Counts are capped, so that a mistyped count cannot fill the disk or the memory.
        {R"({"functions": [{"generate": {"scans": 2147483647}}]})",
         "functions[0].generate.scans: expected a whole number from 0 to 1000000"},
        {R"({"functions": [{"generate": {"scans": 1000000, "peaks": 1000}}]})",
         "functions[0].generate: would write 1e+09 points; a generator writes at most 100000000"},
        {R"({"analog": [{"description": "RAD 1", "generate": {"points": -1}}]})",
         "analog[0].generate.points: expected a whole number from 0 to 1000000"},
        {R"({"functions": [{"generate": {"scans": 10000}, "drift": {"bins": 2000, "generate": {}}}]})",
         "functions[0].drift.generate: would write 1.1e+08 points; a generator writes at most 100000000"},
        {R"({"functions": [{"generate": {"scans": 2, "scans": 3}}]})",
         "not valid JSON at line 1 (the key \"scans\" appears twice in one object)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh temporary directory per case keeps a store left by one case from deciding the
        // absence checks of the next.
        QTemporaryDir dir;
        const QString description = dir.filePath("description.json");
        testsupport::writeTextFile(description, c.json);
        const QString out = dir.filePath("out.raw");
        const testsupport::ProcessResult result =
            testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"masslynx", description, out});
        EXPECT_EQ(result.status, 1);
        // The description path appears verbatim between the two prefixes, so the message must name
        // the file exactly as it was passed.
        EXPECT_EQ(result.err.toStdString(),
                  "ventrel-fixture masslynx: " + description.toStdString() + ": " + c.message + "\n");
        // Both the final store name and its ".partial" sibling must be absent, so a refusal may
        // leave no leftover of a write either.
        EXPECT_FALSE(QFileInfo::exists(storeFile(out))) << "a refused description leaves no store";
        EXPECT_FALSE(QFileInfo::exists(storeFile(out) + ".partial"));
    }
}

// The first and third functions declare drift and the second does not. So exactly two .CDT files
// are expected, numbered from 1 by function position: 001 and 003, and the third gets one even
// though it has no scans. An extern_inf given as an array is written one entry per line, each
// ended by CRLF.
TEST(MassLynxFixtureTool, SideFilesForLockMassAndIonMobility)
{
    RawFixture fixture(R"({
      "functions": [{"scans": [{"rt": 1}], "drift": {"bins": 2}}, {"scans": [{"rt": 1}]}, {"drift": {"bins": 1}}],
      "extern_inf": ["Polarity\t\t\tNegative", "Electron Mass Adjusted\tYes"]})");
    EXPECT_EQ(testsupport::readTextFile(fixture.path() + "/_extern.inf"),
              "Polarity\t\t\tNegative\r\nElectron Mass Adjusted\tYes\r\n");
    EXPECT_EQ(QDir(fixture.path()).entryList({"*.CDT"}, QDir::Files), (QStringList{"_FUNC001.CDT", "_FUNC003.CDT"}));

    // Rebuilding replaces the store and the side files: nothing stale survives.
    const testsupport::ProcessResult rebuilt =
        RawFixture::build(R"({"extern_inf": "Polarity Positive\n", "cdt_files": ["_func001.cdt"]})", fixture.path());
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err.toStdString();
    // Given as one string, extern_inf is written verbatim: the "\n" is kept and not turned into
    // CRLF.
    EXPECT_EQ(testsupport::readTextFile(fixture.path() + "/_extern.inf"), "Polarity Positive\n");
    // Both spellings of the pattern are listed so an uppercase .CDT left from the first build
    // would be caught next to the lowercase name just requested.
    EXPECT_EQ(QDir(fixture.path()).entryList({"*.CDT", "*.cdt"}, QDir::Files), QStringList{"_func001.cdt"});
    // The rebuilt description has no functions, so a count of 0 shows the three earlier function
    // rows were dropped.
    EXPECT_EQ(testsupport::queryValue(storeFile(fixture.path()), "SELECT count(*) FROM functions"), "0");
}

// Reads scan `scan` of function 0 through the library.
void readPoints(const RawFixture& fixture, int function, int scan, std::vector<float>& masses,
                std::vector<float>& intensities, std::vector<unsigned char>& flags)
{
    // A new scan reader is opened on every call. Because ASSERT inside a void helper returns only
    // from the helper, a failure here leaves the caller's vectors as they were and the test goes
    // on.
    Reader reader;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_SCAN_READER, reader.out()), MASSLYNX_OK);
    Out<float> m, i;
    Out<unsigned char> f;
    int size = 0;
    // The three output arrays share the single size count, so masses, intensities and flags always
    // come back the same length.
    ASSERT_EQ(readScanFlags(reader, function, scan, &m, &i, &f, &size), MASSLYNX_OK);
    masses = m.values(size);
    intensities = i.values(size);
    flags = f.values(size);
}

// Function 0 has 20 scans from 1 to 5.75, so the step is 4.75 / 19 = 0.25 and scan 4 sits at 1 + 4
// × 0.25 = 2.0. Each continuum scan holds 3 peaks × 5 points + 4 noise points = 19 points. The
// saturation of 6000, below the maximum of 10000, makes high apexes clamp and be flagged.
TEST(MassLynxFixtureTool, GeneratedScansHaveTheAnnouncedShape)
{
    RawFixture fixture(R"({"functions": [
      {"continuum": true, "mass_range": [200, 800],
       "generate": {"scans": 20, "rt_start": 1, "rt_end": 5.75, "peaks": 3, "points_per_peak": 5, "noise_points": 4,
                    "max_intensity": 10000, "saturation": 6000, "seed": 7}},
      {"generate": {"scans": 2, "peaks": 6, "noise_points": 0, "mass_range": [300, 400]}}]})");
    Reader info;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_INFO_READER, info.out()), MASSLYNX_OK);
    int scans = 0;
    ASSERT_EQ(getScanCount(info, 0, &scans), MASSLYNX_OK);
    ASSERT_EQ(scans, 20);
    float start = 0, end = 0, rt = 0;
    ASSERT_EQ(getAcquisitionTimeRange(info, 0, &start, &end), MASSLYNX_OK);
    EXPECT_EQ(start, 1.0f);
    EXPECT_EQ(end, 5.75f);
    ASSERT_EQ(getRetentionTime(info, 0, 4, &rt), MASSLYNX_OK);
    EXPECT_FLOAT_EQ(rt, 2.0f);

    int saturated = 0;
    for (int s = 0; s < scans; ++s) {
        std::vector<float> masses, intensities;
        std::vector<unsigned char> flags;
        readPoints(fixture, 0, s, masses, intensities, flags);
        ASSERT_EQ(masses.size(), 3u * 5u + 4u) << "scan " << s;
        EXPECT_TRUE(std::is_sorted(masses.begin(), masses.end())) << "scan " << s;
        for (std::size_t p = 0; p < masses.size(); ++p) {
            // The 0.1 margin lets generated points sit just outside [200, 800] without failing.
            EXPECT_GE(masses[p], 200.0f - 0.1f);
            EXPECT_LE(masses[p], 800.0f + 0.1f);
            EXPECT_GE(intensities[p], 0.0f);
            // Flag 2 is taken to mean saturated. Those points must equal the saturation level
            // exactly, and every other point must carry flag 0 and lie strictly below the level,
            // so clamping and flagging always go together.
            if (flags[p] == 2) {
                EXPECT_EQ(intensities[p], 6000.0f);
                ++saturated;
            } else {
                EXPECT_EQ(flags[p], 0);
                EXPECT_LT(intensities[p], 6000.0f);
            }
        }
    }
    EXPECT_GT(saturated, 0) << "peak apexes above the saturation level are flagged";

    // Centroid scans: one point per peak.
    std::vector<float> masses, intensities;
    std::vector<unsigned char> flags;
    // Function 1 is not continuum and has noise_points 0, so each scan is one point per peak: 6
    // points.
    readPoints(fixture, 1, 0, masses, intensities, flags);
    EXPECT_EQ(masses.size(), 6u);
}

// The same description built twice must give byte-identical mass and intensity blobs per scan,
// compared as hex, one row per scan ordered by function and scan. Changing only the seed from 11
// to 12 must change at least one row. The three rows come from the three scans.
TEST(MassLynxFixtureTool, GenerationIsReproducibleAndFollowsTheSeed)
{
    const QString a = R"({"functions": [{"generate": {"scans": 3, "peaks": 4, "noise_points": 5, "seed": 11}}]})";
    const QString b = R"({"functions": [{"generate": {"scans": 3, "peaks": 4, "noise_points": 5, "seed": 12}}]})";
    RawFixture first(a), second(a), other(b);
    const QString sql = "SELECT hex(masses) || hex(intensities) FROM scans ORDER BY function, scan";
    const QStringList firstRows = testsupport::queryRows(storeFile(first.path()), sql);
    ASSERT_EQ(firstRows.size(), 3);
    EXPECT_EQ(firstRows, testsupport::queryRows(storeFile(second.path()), sql));
    EXPECT_NE(firstRows, testsupport::queryRows(storeFile(other.path()), sql));
}

TEST(MassLynxFixtureTool, GeneratedDriftDataAndTraces)
{
    // Drift bin times are time_start + bin × time_step, so bin 3 is 0.5 + 3 × 0.25 = 1.25. The
    // mass scale has 100 points spread over mass_range [100, 900]. With scale_offset 7, each bin's
    // indices must fall in [7, 107), and each bin holds points_per_bin = 3 points.
    RawFixture fixture(R"({
      "functions": [
        {"mass_range": [100, 900], "generate": {"scans": 2, "peaks": 0},
         "drift": {"bins": 4, "time_start": 0.5, "time_step": 0.25,
                   "generate": {"scale_points": 100, "scale_offset": 7, "points_per_bin": 3}}},
        {"type": "MRM", "mrm": [{"precursor": 300, "product": 100,
                                  "generate": {"points": 41, "rt_start": 1, "rt_end": 3, "apex": 2, "noise": 0}}]}],
      "analog": [{"description": "RAD 2", "generate": {"points": 5, "rt_start": 0, "rt_end": 1}}]})");
    Reader reader;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_INFO_READER, reader.out()), MASSLYNX_OK);
    float time = 0;
    ASSERT_EQ(getDriftTime(reader, 0, 3, &time), MASSLYNX_OK);
    EXPECT_FLOAT_EQ(time, 1.25f);
    for (int s = 0; s < 2; ++s) {
        Out<float> scale;
        int size = 0, offset = 0;
        ASSERT_EQ(getDriftMassScale(reader, 0, s, &scale, &size, &offset), MASSLYNX_OK);
        ASSERT_EQ(size, 100);
        EXPECT_EQ(offset, 7);
        const std::vector<float> masses = scale.values(size);
        EXPECT_FLOAT_EQ(masses.front(), 100.0f);
        EXPECT_FLOAT_EQ(masses.back(), 900.0f);
        EXPECT_TRUE(std::is_sorted(masses.begin(), masses.end()));
        for (int bin = 0; bin < 4; ++bin) {
            Out<int> indices;
            Out<float> intensities;
            Out<unsigned char> flags;
            ASSERT_EQ(readDriftScanFlagsIndex(reader, 0, s, bin, &indices, &intensities, &flags, &size), MASSLYNX_OK);
            ASSERT_EQ(size, 3);
            const std::vector<int> values = indices.values(size);
            // adjacent_find with greater_equal finds the first pair that does not strictly ascend,
            // so reaching end() means no repeats and no drops.
            EXPECT_TRUE(std::adjacent_find(values.begin(), values.end(), std::greater_equal<int>()) == values.end())
                << "indices ascend without repeats";
            EXPECT_GE(values.front(), 7);
            EXPECT_LT(values.back(), 107);
        }
    }

    const int transition[] = {0};
    Out<float> times, intensities;
    int size = 0;
    // The transition has 41 points over 1 to 3, a step of 0.05, so index 20 is 2.0, the apex. With
    // noise 0 the maximum must land exactly there.
    ASSERT_EQ(readMRMChromatograms(reader, 1, transition, 1, &times, &intensities, &size), MASSLYNX_OK);
    ASSERT_EQ(size, 41);
    const std::vector<float> t = times.values(size), v = intensities.values(size);
    EXPECT_FLOAT_EQ(t.front(), 1.0f);
    EXPECT_FLOAT_EQ(t[20], 2.0f);
    EXPECT_FLOAT_EQ(t.back(), 3.0f);
    EXPECT_EQ(std::max_element(v.begin(), v.end()) - v.begin(), 20) << "the peak is at its apex";
    float low = 0, high = 0;
    // The acquisition time range of the MRM function is expected to equal the trace's rt_start and
    // rt_end.
    ASSERT_EQ(getAcquisitionTimeRange(reader, 1, &low, &high), MASSLYNX_OK);
    EXPECT_EQ(low, 1.0f);
    EXPECT_EQ(high, 3.0f);

    Out<float> channelTimes, channelValues;
    // The analog channel has 5 points over 0 to 1, a step of 0.25, and is read by channel index 0,
    // separately from the function indices.
    ASSERT_EQ(readChannel(reader, 0, &channelTimes, &channelValues, &size), MASSLYNX_OK);
    EXPECT_EQ(channelTimes.values(size), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
}

}  // namespace
