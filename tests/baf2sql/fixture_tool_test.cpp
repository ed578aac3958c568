// ventrel-fixture baf: a description becomes a cache and an array store the stand-in reads back as
// described; faulty descriptions are refused with the place at fault.
#include "baf_test_acquisition.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>

using baftest::lastError;
using baftest::writeWithFixtureTool;
using testsupport::queryRows;

namespace {

// Gives {-1.0} when counting fails and {-2.0} when reading fails, so one comparison checks both
// the values and which call broke.
std::vector<double> readArray(uint64_t handle, uint64_t id)
{
    uint64_t count = 0;
    if (!baf2sql_array_get_num_elements(handle, id, &count))
        return {-1.0};
    std::vector<double> values(count);
    if (!baf2sql_array_read_double(handle, id, values.data()))
        return {-2.0};
    return values;
}

TEST(BafFixtureTool, WritesTheCacheAndTheArraysAsDescribed)
{
    QTemporaryDir dir;
    const QString run = dir.filePath("run.d");
    // Ids continue from the last one given: the first spectrum gets 1, and the one after id 10
    // gets 11. Spectra without key fields share an all-zero key, and an intensity of null writes
    // no array.
    ASSERT_EQ(writeWithFixtureTool(run, R"({
      "comment": "ids, keys, steps and arrays",
      "spectra": [
        {"rt": 1.5, "line": {"mz": [100.125, 200.5], "intensity": [7, 8]}},
        {"id": 10, "rt": 2.5, "polarity": 1, "scan_mode": 2, "acquisition_mode": 3, "ms_level": 1,
         "steps": [200.5], "profile": {"mz": [50.25], "intensity": null}},
        {"rt": 3.5, "polarity": 1, "scan_mode": 2, "acquisition_mode": 3, "ms_level": 1, "steps": [300, 150.75]}
      ],
      "failures": [{"operation": "baf2sql_array_read_double", "spectrum": 1, "array": "line_intensity",
                    "message": "sector unreadable"}]
    })"),
              "");
    const QString cache = run + "/analysis.sqlite";
    // Key 2 holds the polarity, scan mode, acquisition mode and MS level given; key 1 is all
    // zeros.
    EXPECT_EQ(queryRows(cache, "SELECT * FROM AcquisitionKeys ORDER BY Id"), (QStringList{"1|0|0|0|0", "2|1|2|3|1"}));
    // Array ids follow writing order: line m/z 1, line intensity 2, profile m/z 3. Spectrum 11 has
    // no arrays, so its columns are NULL.
    EXPECT_EQ(queryRows(cache, "SELECT * FROM Spectra ORDER BY Id"),
              (QStringList{"1|1.5|1|NULL|NULL|1|2", "10|2.5|2|3|NULL|NULL|NULL", "11|3.5|2|NULL|NULL|NULL|NULL"}));
    // Steps are numbered from 1 per spectrum in the listed order, and the integer 300 is stored as
    // 300.0.
    EXPECT_EQ(queryRows(cache, "SELECT * FROM Steps ORDER BY TargetSpectrum, Number"),
              (QStringList{"10|1|200.5", "11|1|300.0", "11|2|150.75"}));

    const uint64_t handle = baf2sql_array_open_storage(0, (run + "/analysis.baf").toUtf8().constData());
    ASSERT_NE(handle, 0u) << lastError();
    EXPECT_EQ(readArray(handle, 1), (std::vector<double>{100.125, 200.5}));
    EXPECT_EQ(readArray(handle, 3), (std::vector<double>{50.25}));
    // Array 2 is spectrum 1's line_intensity, the failure's target; its count works, so the read
    // failure gives -2.0.
    EXPECT_EQ(readArray(handle, 2), (std::vector<double>{-2.0}));
    EXPECT_EQ(lastError(), "sector unreadable");
    baf2sql_array_close_storage(handle);

    // Writing again replaces both files: nothing of the first description survives.
    ASSERT_EQ(writeWithFixtureTool(run, R"({"spectra": [{"rt": 9}]})"), "");
    EXPECT_EQ(queryRows(cache, "SELECT Id, Rt FROM Spectra"), QStringList{"1|9.0"});
    // The rt-only description writes no arrays at all.
    EXPECT_EQ(queryRows(run + "/analysis.baf", "SELECT COUNT(*) FROM arrays"), QStringList{"0"});
    // Only the two store files are in run.d; the description sits beside it as run.d.json.
    EXPECT_EQ(QDir(run).entryList(QDir::Files), (QStringList{"analysis.baf", "analysis.sqlite"}));
}

TEST(BafFixtureTool, GeneratedSpectraFollowTheListedOnes)
{
    QTemporaryDir dir;
    const QString run = dir.filePath("run.d");
    // Generated spectra take ids after the last listed one (6 to 8), with retention times spread
    // evenly from 60 to 62.
    ASSERT_EQ(writeWithFixtureTool(run, R"({"spectra": [{"id": 5, "rt": 1}],
      "generate": {"scans": 3, "rt_start": 60, "rt_end": 62, "peaks": 4, "points_per_peak": 5, "profile": true,
                   "noise_points": 2}})"),
              "");
    // Profile arrays only; each scan holds peaks × points per peak + noise points, sorted by m/z.
    EXPECT_EQ(queryRows(run + "/analysis.sqlite",
                        "SELECT Id, Rt, LineMzId IS NULL, ProfileMzId IS NOT NULL FROM Spectra ORDER BY Id"),
              (QStringList{"5|1.0|1|0", "6|60.0|1|1", "7|61.0|1|1", "8|62.0|1|1"}));
    const uint64_t handle = baf2sql_array_open_storage(0, (run + "/analysis.baf").toUtf8().constData());
    ASSERT_NE(handle, 0u) << lastError();
    // The profile m/z ids are taken from the cache itself instead of being assumed.
    for (const QString& id : queryRows(run + "/analysis.sqlite", "SELECT ProfileMzId FROM Spectra WHERE Id > 5")) {
        const std::vector<double> mz = readArray(handle, id.toULongLong());
        // Each scan holds 4 peaks × 5 points + 2 noise points = 22 values.
        EXPECT_EQ(mz.size(), 22u);
        EXPECT_TRUE(std::is_sorted(mz.begin(), mz.end()));
    }
    baf2sql_array_close_storage(handle);
}

TEST(BafFixtureTool, RefusesFaultyDescriptionsWithThePlaceAtFault)
{
    QTemporaryDir dir;
    const struct {
        const char* description;
        const char* out;
        QString error;
    } cases[] = {
        {R"({"spectra": [{"rt": 1, "lines": {}}]})", "a.d",
         "spectra[0]: unknown key 'lines' (expected one of: id, rt, polarity, scan_mode, acquisition_mode, "
         "ms_level, steps, line, profile)"},
        {R"({"spectra": [{"polarity": 1}]})", "b.d", "spectra[0]: needs a retention time (\"rt\", seconds)"},
        {R"({"spectra": [{"rt": 1, "line": {"mz": [1, "2"]}}]})", "c.d", "spectra[0].line.mz[1]: expected a number"},
        {R"({"spectra": [{"id": 3, "rt": 1}, {"id": 3, "rt": 2}]})", "d.d", "spectra[1]: spectrum id 3 is given twice"},
        {R"({"spectra": [{"rt": 1}], "failures": [{"operation": "baf2sql_array_read_double", "spectrum": 1,
             "array": "line_mz"}]})",
         "e.d",
         "failures[0].array: spectrum 1 has no array 'line_mz' (profile_mz, profile_intensity, line_mz or "
         "line_intensity)"},
        {R"({"failures": [{"operation": "baf2sql_array_open_storage", "spectrum": 1, "array": "line_mz"}]})", "f.d",
         "failures[0]: a failure of baf2sql_array_open_storage cannot name an array"},
        {R"({"failures": [{"operation": "baf2sql_read"}]})", "g.d",
         "failures[0].operation: unknown operation 'baf2sql_read' (expected baf2sql_get_sqlite_cache_filename, "
         "baf2sql_array_open_storage, baf2sql_array_get_num_elements or baf2sql_array_read_double)"},
        {R"({"spectra": []})", "h.raw", "the name must end in .d, the suffix ventrel reads as a Bruker directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const QString out = dir.filePath(c.out);
        const QString json = out + ".json";
        // The error names the JSON file; when the output name itself is wrong, it names the output
        // path instead.
        const QString place = QString(c.out).endsWith(".d") ? json : out;
        EXPECT_EQ(writeWithFixtureTool(out, c.description),
                  "ventrel-fixture baf: " + place + ": " + c.error + " (status 1)");
        // A refused description must leave neither store file behind.
        EXPECT_FALSE(QFile::exists(out + "/analysis.baf"));
        EXPECT_FALSE(QFile::exists(out + "/analysis.sqlite"));
    }
    // Only one argument after baf is given, so the tool prints its usage line.
    const testsupport::ProcessResult usage =
        testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"baf", "only.json"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_EQ(usage.err.trimmed(), "usage: ventrel-fixture baf DESCRIPTION.json OUT.d");
}

}  // namespace
