// Waters data-dependent (DDS) and MS/MS raw directories converted end to end: MS/MS scans below the MS
// scan just before them, the time grid of acquisitions without survey function, and several
// directories joined by "|".
#include "support/qt_printers.h"
#include "waters_conversion_support.h"

#include <gtest/gtest.h>

namespace {

using conversion::describe;

// A survey function and an MS/MS function (collision energy 462, set mass 477).
const char* const kSurveyAndMsMs = R"({"functions": [
  {"type": "TOF MS", "scans": [{"rt": 1.0, "masses": [300.0, 500.1], "intensities": [1000, 2000]},
                               {"rt": 2.0, "masses": [300.0, 500.1], "intensities": [1100, 2100]}]},
  {"type": "TOFD", "scans": [{"rt": 1.5, "masses": [120, 150], "intensities": [10, 20], "items": {"462": 25, "477": 500}},
                             {"rt": 2.5, "masses": [130], "intensities": [30], "items": {"462": 30, "477": 700}}]}
]})";

class WatersDda : public waters::WatersConversion {
protected:
    // "scan index|precursor m/z|parent scan index|collision energy" per MS/MS scan.
    QStringList msmsScans() const
    {
        return rows(
            "SELECT s.scan_index, d.precursor_mz, p.scan_index, d.collision_energy FROM msms_scandata d "
            "JOIN scans s ON s.id = d.scan_id JOIN scans p ON p.id = d.parent_scan_id ORDER BY s.id");
    }
    // "scan index|time|level" of every scan.
    QStringList scans() const { return rows("SELECT scan_index, time, mass_spec_pos FROM scans ORDER BY id"); }
};

TEST_F(WatersDda, MsMsScansHangBelowTheMsScanBeforeThemWithTheNearestPrecursor)
{
    raw(kSurveyAndMsMs);
    const auto run = convert({"-m", "DDS", "-d", "Bruker Q-TOF", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(groupTypes(), QStringList({"1|DDS"}));
    EXPECT_EQ(scans(), QStringList({"1|1.0|1", "3|1.5|2", "2|2.0|1", "4|2.5|2"}));
    // Set mass 500 finds the MS point 500.1 (within 0.4); 700 finds none and is taken as it is.
    EXPECT_EQ(msmsScans(), QStringList({"3|500.100006|1|25.0", "4|700.0|2|30.0"}));
    EXPECT_EQ(points(1, 3), QStringList({"120.0000|10.0", "150.0000|20.0"}));
    EXPECT_EQ(value("SELECT device FROM acquisitions"), "Waters Q-TOF");
}

TEST_F(WatersDda, MsScansAfterTheMsMsFunctionsArePassedOver)
{
    raw(R"({"functions": [
      {"type": "TOF MS", "scans": [{"rt": 1.0, "masses": [500], "intensities": [2000]}]},
      {"type": "TOFD", "scans": [{"rt": 1.5, "masses": [120], "intensities": [10], "items": {"477": 500}}]},
      {"type": "TOF MS", "scans": [{"rt": 3.0, "masses": [600], "intensities": [3000]}]}
    ]})");
    const auto run = convert({"-m", "DDS", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(scans(), QStringList({"1|1.0|1", "2|1.5|2"}));
}

TEST_F(WatersDda, AnMsMsScanBeforeEveryMsScanEndsTheConversion)
{
    raw(R"({"functions": [
      {"type": "TOF MS", "scans": [{"rt": 2.0, "masses": [500], "intensities": [2000]}]},
      {"type": "TOFD", "scans": [{"rt": 1.0, "masses": [120], "intensities": [10], "items": {"477": 500}}]}
    ]})");
    const auto run = convert({"-m", "DDS", "run.raw"});
    EXPECT_EQ(run.status, 2) << describe(run);
    EXPECT_EQ(run.problems(), QStringList({"[CRITICAL] ABORT(No parent scan available)"}));
}

TEST_F(WatersDda, WithoutSurveyFunctionMsMsScansGiveTheirPointToATimeGrid)
{
    // The grid runs from the earliest start to the latest end in steps of the shortest scan interval,
    // (2 − 0) / 4 = 0.5. The function with an empty time range and the one without scans say nothing
    // about the interval (their step would be 0 and the grid endless).
    raw(R"({"functions": [
      {"type": "TOFD", "time_range": [0, 2], "scans": [
        {"rt": 0.3, "masses": [100, 110], "intensities": [10, 20], "items": {"477": 400}},
        {"rt": 0.4, "masses": [120], "intensities": [5], "items": {"477": 410}},
        {"rt": 1.2, "masses": [130], "intensities": [7], "items": {"477": 420}},
        {"rt": 1.9, "masses": [140], "intensities": [9], "items": {"477": 430}}]},
      {"type": "TOFD", "time_range": [1, 1], "scans": [
        {"rt": 1.0, "masses": [150], "intensities": [11], "items": {"477": 300}}]},
      {"type": "TOFD", "time_range": [0, 2], "scans": []}
    ]})");
    const auto run = convert({"-m", "DDS", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(rows("SELECT scan_index, printf('%.4f', time) FROM scans WHERE mass_spec_pos = 1 ORDER BY id"),
              QStringList({"1|-0.0001", "2|0.4999", "3|0.9999", "4|1.4999", "5|1.9999"}));
    // Each grid scan holds (set mass, summed MS/MS signal) per MS/MS scan after it; the others stay empty.
    EXPECT_EQ(points(1, 1), QStringList({"400.0000|30.0", "410.0000|5.0"}));
    EXPECT_EQ(points(1, 2), QStringList());
    EXPECT_EQ(points(1, 3), QStringList({"300.0000|11.0", "420.0000|7.0"}));
    EXPECT_EQ(points(1, 4), QStringList({"430.0000|9.0"}));
    EXPECT_EQ(points(1, 5), QStringList());
    EXPECT_EQ(msmsScans(),
              QStringList({"6|400.0|1|0.0", "7|410.0|1|0.0", "8|420.0|3|0.0", "10|300.0|3|0.0", "9|430.0|4|0.0"}));
}

TEST_F(WatersDda, AGridWithoutAnyScanIntervalHasNoScansAndStillEnds)
{
    // A single MS/MS scan gives an empty time range: no grid, so the scan has no parent.
    raw(R"({"functions": [{"type": "TOFD", "scans": [{"rt": 1.0, "masses": [150], "intensities": [11]}]}]})");
    const auto run = convert({"-m", "DDS", "run.raw"});
    EXPECT_EQ(run.status, 2) << describe(run);
    EXPECT_EQ(run.problems(), QStringList({"[CRITICAL] ABORT(No parent scan available)"}));
}

TEST_F(WatersDda, DirectoriesJoinedByABarShareTheDdsGroupAndItsScanIds)
{
    raw(kSurveyAndMsMs, "a.raw");
    raw(kSurveyAndMsMs, "b.raw");
    const auto run = convert({"-m", "DDS", "a.raw|b.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(value("SELECT name FROM acquisitions"), "a.raw|b.raw");
    EXPECT_EQ(groupTypes(), QStringList({"1|DDS"}));
    // The ids run on into the second directory, whose MS/MS scans find its own MS scans (same times).
    EXPECT_EQ(scans(),
              QStringList({"1|1.0|1", "3|1.5|2", "2|2.0|1", "4|2.5|2", "5|1.0|1", "7|1.5|2", "6|2.0|1", "8|2.5|2"}));
    EXPECT_EQ(msmsScans(),
              QStringList({"3|500.100006|1|25.0", "4|700.0|2|30.0", "7|500.100006|5|25.0", "8|700.0|6|30.0"}));
}

TEST_F(WatersDda, AnMsMsAcquisitionIsOneGroupTypedAsTheLastGroup)
{
    raw(kSurveyAndMsMs);
    const auto run = convert({"-m", "MSMS", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(groupTypes(), QStringList({"1|Lock-Mass"}));
    EXPECT_EQ(msmsScans().size(), 2);
}

}  // namespace
