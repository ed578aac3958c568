// Waters MSe raw directories converted end to end: one scan group per function typed by the -F roles,
// thinning to a scan rate, centroiding, saturation, bounding boxes and the per-group thresholds.
#include "support/qt_printers.h"
#include "waters_conversion_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using conversion::describe;

// Three centroid functions: low energy, high energy and lock mass. Scan ids run over the functions:
// 1, 2 (function 1), 3, 4 (function 2), 5 (function 3).
const char* const kThreeFunctions = R"({"functions": [
  {"scans": [{"rt": 0.5, "masses": [150, 250, 350], "intensities": [50, 500, 5000], "flags": [0, 0, 2]},
             {"rt": 1.0, "masses": [150, 250, 350], "intensities": [60, 600, 6000]}]},
  {"scans": [{"rt": 0.55, "masses": [200, 300], "intensities": [80, 800]},
             {"rt": 1.05, "masses": [200, 300], "intensities": [90, 900]}]},
  {"scans": [{"rt": 0.6, "masses": [400, 556.28], "intensities": [500, 7000]}]}
]})";

// Empty subclass: the tests below run on the setup of waters::WatersConversion under their own
// suite name.
class WatersMse : public waters::WatersConversion {};

// Without -F the functions take the roles low energy, high energy and lock mass in order. With -F
// each role names a function number, and a function named by no role becomes Unknown. For example,
// "le:2,he:1" swaps the first two roles and leaves function 3 Unknown.
TEST_F(WatersMse, FunctionsBecomeScanGroupsTypedByTheirRoles)
{
    // The raw directory is written once, and every case converts the same data.
    raw(kThreeFunctions);
    struct Case {
        QStringList options;
        QStringList types;
    };
    const std::vector<Case> cases{
        {{}, {"1|Low-Energy MS", "2|High-Energy MS", "3|Lock-Mass"}},
        {{"-F", "le:2,he:1"}, {"1|High-Energy MS", "2|Low-Energy MS", "3|Unknown"}},
        {{"-F", "lm:1,he:3"}, {"1|Lock-Mass", "2|Unknown", "3|High-Energy MS"}},
        // A triple quadrupole's groups keep the type they were built with.
        {{"-d", "Waters Triple-Quad"}, {"1|Unknown", "2|Unknown", "3|Unknown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // Each conversion replaces the document, so groupTypes() sees only this case's groups.
        // After the loop, the queries read the last case's document, which is why the device
        // column below reads Waters Triple-Quad.
        const auto run = convert(QStringList{"-m", "MSE"} + c.options + QStringList{"run.raw"});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(groupTypes(), c.types);
    }
    // Scan indexes continue from one function to the next rather than restarting per group. Every
    // MSe scan sits at mass_spec_pos 1, the lock-mass scan included.
    EXPECT_EQ(rows("SELECT g.scan_group_index, s.scan_index, s.time, s.mass_spec_pos FROM scans s JOIN scan_groups g "
                   "ON g.id = s.scan_group_id ORDER BY s.id"),
              QStringList({"1|1|0.5|1", "1|2|1.0|1", "2|3|0.55|1", "2|4|1.05|1", "3|5|0.6|1"}));
    // No threshold was given, so even the 50-count point of the first scan is kept.
    EXPECT_EQ(points(1, 1), QStringList({"150.0000|50.0", "250.0000|500.0", "350.0000|5000.0"}));
    // Only the point flagged 2 is recorded as saturated. The lock-mass point at 7000 carries no
    // flag and is not.
    EXPECT_EQ(rows("SELECT m.mz FROM ms_saturated_data x JOIN ms_specdata m ON m.id = x.ms_specdata_id"),
              QStringList({"350.0"}));
    EXPECT_EQ(rows("SELECT name, mode, device FROM acquisitions"), QStringList({"run.raw|MSE|Waters Triple-Quad"}));
}

TEST_F(WatersMse, ScansAreThinnedToTheScanRateExceptWhereTheDurationGivesNoRate)
{
    // 3000 scans over 10 minutes at 60 scans per minute: every 5th scan is kept. A single scan and
    // scans without a time range (all at 2.0) are never thinned.
    raw(R"({"functions": [
      {"generate": {"scans": 3000, "rt_start": 0, "rt_end": 10, "peaks": 2}},
      {"scans": [{"rt": 1.0, "masses": [300], "intensities": [30]}]},
      {"generate": {"scans": 5, "rt_start": 2, "rt_end": 2, "peaks": 1}}
    ]})");
    // 3000 scans in 10 minutes is 300 per minute. Against -R 60 that gives a step of 5, keeping
    // 600 scans from index 1 to 1 + 5 * 599 = 2996.
    const auto run = convert({"-m", "MSE", "-R", "60", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(rows("SELECT g.scan_group_index, count(*), min(s.scan_index), max(s.scan_index) FROM scans s "
                   "JOIN scan_groups g ON g.id = s.scan_group_id GROUP BY g.id ORDER BY g.id"),
              QStringList({"1|600|1|2996", "2|1|3001|3001", "3|5|3002|3006"}));
    EXPECT_EQ(rows("SELECT scan_index FROM scans ORDER BY id LIMIT 3"), QStringList({"1", "6", "11"}));
    // 2400 of all 3006 scans are dropped, which is 79.84 %. The percentage is taken over every
    // group, not over the thinned one alone.
    EXPECT_TRUE(run.logged("[INFO] Percent of full scans discarded equal to: 79.8"));
}

TEST_F(WatersMse, ProfileScansAreCentroidedUnlessProfileIsKept)
{
    // One Gaussian profile peak at m/z 400 whose apex is saturated; the second scan holds the same
    // points out of m/z order.
    raw(R"({"functions": [{"continuum": true, "scans": [{"rt": 1.0,
      "masses": [399.95, 399.96, 399.97, 399.98, 399.99, 400.0, 400.01, 400.02, 400.03, 400.04, 400.05],
      "intensities": [0, 2, 30, 200, 700, 1000, 700, 200, 30, 2, 0],
      "flags": [0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0]}, {"rt": 2.0,
      "masses": [400.05, 399.95, 400.0, 399.96, 400.04, 399.97, 400.03, 399.98, 400.02, 399.99, 400.01],
      "intensities": [0, 0, 1000, 2, 2, 30, 30, 200, 200, 700, 700]}]}]})");

    const QString saturated = "SELECT m.mz FROM ms_saturated_data x JOIN ms_specdata m ON m.id = x.ms_specdata_id";
    auto run = convert({"-m", "MSE", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(run.problems(), QStringList());
    // Centroiding turns the 11 profile points into fewer points, but never into none.
    EXPECT_LT(points(1, 1).size(), 11);
    EXPECT_FALSE(points(1, 1).isEmpty());
    // The second scan holds the same points shuffled, so it must centroid to the same list. This
    // shows the result does not hang on the order the points were read in.
    EXPECT_EQ(points(1, 2), points(1, 1));
    EXPECT_EQ(value("SELECT printf('%.4f', mz) FROM ms_specdata ORDER BY signal DESC LIMIT 1"), "400.0000");
    // The saturation flag on the apex carries over to the centroid at 400.0.
    EXPECT_EQ(rows(saturated), QStringList({"400.0"}));

    // With -p the profile is kept point for point, and the apex keeps its flag.
    run = convert({"-m", "MSE", "-p", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(points(1, 1).size(), 11);
    EXPECT_EQ(rows(saturated), QStringList({"400.0"}));
}

// Box 1 covers group 1 at m/z 200 to 300 and times 0.8 to 1.2. Box 2 covers group 2 at m/z 500 to
// 600 and times 0 to 2. Group 3 has no box.
TEST_F(WatersMse, BoundingBoxesKeepOnlyTheSignalInsideThem)
{
    raw(R"({"functions": [
      {"scans": [{"rt": 0.5, "masses": [250], "intensities": [500]},
                 {"rt": 1.0, "masses": [150, 250, 350], "intensities": [60, 600, 6000]}]},
      {"continuum": true, "scans": [{"rt": 1.0,
        "masses": [549.98, 549.99, 550.0, 550.01, 550.02, 600.3, 600.5, 699.99, 700.0, 700.01],
        "intensities": [10, 50, 100, 50, 10, 5, 5, 50, 100, 50]}]},
      {"scans": [{"rt": 1.0, "masses": [556.28], "intensities": [7000]}]}
    ]})");
    testsupport::writeTextFile(dir.filePath("boxes.json"), R"({"PeaksBoundaries": [
      {"minMZ": 200, "maxMZ": 300, "minRT": 0.8, "maxRT": 1.2, "ScanGroup": 1},
      {"minMZ": 500, "maxMZ": 600, "minRT": 0, "maxRT": 2, "ScanGroup": 2}]})");

    auto run = convert({"-m", "MSE", "-b", "boxes.json", "-p", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // A scan outside every box in time is not read and keeps the single point (0, 0).
    EXPECT_EQ(points(1, 1), QStringList({"0.0000|0.0"}));
    // The second scan lies inside box 1 in time, so it is read. Only its m/z 250 falls in the box;
    // 150 and 350 are dropped.
    EXPECT_EQ(points(1, 2), QStringList({"250.0000|600.0"}));
    // Profile points keep their place; outside the boxes widened by 0.4 in m/z their signal is 0.
    EXPECT_EQ(points(2, 3),
              QStringList({"549.9800|10.0", "549.9900|50.0", "550.0000|100.0", "550.0100|50.0", "550.0200|10.0",
                           "600.3000|5.0", "600.5000|0.0", "699.9900|0.0", "700.0000|0.0", "700.0100|0.0"}));
    // A group without boxes keeps nothing.
    EXPECT_EQ(points(3, 4), QStringList({"0.0000|0.0"}));

    // Without -p the same box is applied and the profile then centroided. The zeroed points leave
    // one centroid, at the 550 apex.
    run = convert({"-m", "MSE", "-b", "boxes.json", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    const QStringList centroids = points(2, 3);
    ASSERT_EQ(centroids.size(), 1) << centroids.join(", ").toStdString();
    EXPECT_TRUE(centroids[0].startsWith("550.0000|")) << centroids[0].toStdString();
}

TEST_F(WatersMse, FunctionThresholdsApplyToTheirGroupsAndTheRunThresholdToTheOthers)
{
    raw(kThreeFunctions);
    // -f 100 is the run threshold. FUNC:400,850 gives functions 1 and 2 their own thresholds in
    // function order.
    const auto run = convert({"-m", "MSE", "-f", "100", "-f", "FUNC:400,850", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // One threshold is logged per group, in group order: 400, 850, then 100 for group 3.
    EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: 400 850 100")) << describe(run);
    // Points at or below the threshold go: 50 is under 400 and is dropped.
    EXPECT_EQ(points(1, 1), QStringList({"250.0000|500.0", "350.0000|5000.0"}));
    // Both points of scan 3, 80 and 800, are at or below 850, so the scan is left empty.
    EXPECT_EQ(points(2, 3), QStringList());
    EXPECT_EQ(points(2, 4), QStringList({"300.0000|900.0"}));
    // Function 3 has no threshold of its own: the run's 100 applies, not function 2's 850.
    EXPECT_EQ(points(3, 5), QStringList({"400.0000|500.0", "556.2800|7000.0"}));
}

TEST_F(WatersMse, TheAutomaticThresholdIsComputedAndLoggedPerGroup)
{
    raw(R"({"functions": [
      {"continuum": true, "generate": {"scans": 40, "rt_end": 4, "peaks": 12, "noise_points": 300}},
      {"continuum": true, "generate": {"scans": 40, "rt_end": 4, "peaks": 20, "noise_points": 300, "seed": 2}}
    ]})");
    // -p keeps the profile points, so the automatic threshold is applied to unreduced spectra.
    const auto run = convert({"-m", "MSE", "-f", "AUTO", "-p", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    const QStringList lines = run.log.filter("Signal filter threshold set to: ");
    ASSERT_EQ(lines.size(), 1) << describe(run);
    // The log line holds one space-separated threshold per group after the first ": ".
    const QStringList thresholds = lines[0].section(": ", 1).split(' ');
    ASSERT_EQ(thresholds.size(), 2) << lines[0].toStdString();
    for (int group = 1; group <= 2; ++group) {
        SCOPED_TRACE(group);
        const double threshold = thresholds[group - 1].toDouble();
        EXPECT_GT(threshold, 0.0);
        const QString lowest = value(QString("SELECT min(m.signal) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
                                             "JOIN scan_groups g ON g.id = s.scan_group_id WHERE "
                                             "g.scan_group_index = %1")
                                         .arg(group));
        // Every point the group kept must lie strictly above that group's own threshold.
        EXPECT_GT(lowest.toDouble(), threshold);
    }
}

TEST_F(WatersMse, ScansOfALaterDirectoryJoinTheGroupsOfTheirFunctionsAndAreFilteredToo)
{
    raw(kThreeFunctions, "a.raw");
    raw(kThreeFunctions, "b.raw");
    // Directories joined with '|' make one acquisition named by the joined string.
    const auto run = convert({"-m", "MSE", "-f", "100", "a.raw|b.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(value("SELECT name FROM acquisitions"), "a.raw|b.raw");
    // b.raw's scans are numbered after a.raw's, 6 to 10, and join the group of their function. For
    // example, b's function 1 scans 6 and 7 follow a's 1 and 2 in group 1.
    EXPECT_EQ(rows("SELECT g.scan_group_index, group_concat(s.scan_index) FROM scans s JOIN scan_groups g "
                   "ON g.id = s.scan_group_id GROUP BY g.id ORDER BY g.id"),
              QStringList({"1|1,2,6,7", "2|3,4,8,9", "3|5,10"}));
    EXPECT_EQ(value("SELECT count(*) FROM ms_specdata WHERE signal <= 100"), "0");
    // Scan 6 is b.raw's first scan, and its 50 is dropped just as in a.raw.
    EXPECT_EQ(points(1, 6), QStringList({"250.0000|500.0", "350.0000|5000.0"}));
}

TEST_F(WatersMse, TheReadmeSampleConverts)
{
    raw(testsupport::readTextFile(testsupport::sourceDir() + "/samples/waters-mse.json"), "waters-mse.raw");
    const auto run = convert({"-m", "MSE", "-f", "AUTO", "waters-mse.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(rows("SELECT g.scan_group_index, t.type, count(*) FROM scans s JOIN scan_groups g ON g.id = "
                   "s.scan_group_id JOIN scan_group_types t ON t.scan_group_id = g.id GROUP BY g.id ORDER BY g.id"),
              QStringList({"1|Low-Energy MS|200", "2|High-Energy MS|200", "3|Lock-Mass|4"}));
    // The lock-mass compound, recorded near 556.2810, is corrected to 556.2771 within 1 ppm.
    for (const QString& mz : rows("SELECT m.mz FROM ms_specdata m JOIN scans s ON s.id = m.scan_id JOIN scan_groups g "
                                  "ON g.id = s.scan_group_id WHERE g.scan_group_index = 3"))
        EXPECT_NEAR(mz.toDouble(), 556.2771, 556.2771e-6) << mz.toStdString();
    EXPECT_EQ(value("SELECT count(*) FROM radio_chromatogram_data"), "600");
}

}  // namespace
