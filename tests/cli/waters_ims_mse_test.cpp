// Waters ion-mobility raw directories converted end to end: one scan group per drift file typed by its
// position, drift bins as chunks with their cross sections, one scan per drift bin, thinning, profile
// and centroided spectra, and the signal filter per group.
#include "support/qt_printers.h"
#include "waters_conversion_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using conversion::describe;

// The fixture adds a per-group listing of points that also shows the chunk (drift bin) each
// point's scan belongs to.
class WatersIms : public waters::WatersConversion {
protected:
    // "chunk index|scan index|m/z|signal" of every point of the group with this index, in stored order.
    QStringList groupPoints(int groupIndex) const
    {
        // Points come back in write order (m.id), so this also checks the order in which bins and
        // their points are stored.
        return rows(QString("SELECT s.scan_group_chunk_index, s.scan_index, printf('%.4f', m.mz), m.signal "
                            "FROM ms_specdata m JOIN scans s ON s.id = m.scan_id JOIN scan_groups g ON "
                            "g.id = s.scan_group_id WHERE g.scan_group_index = %1 ORDER BY m.id")
                        .arg(groupIndex));
    }
};

// A function of one scan at `rt` with two drift bins of one generated point each.
QString smallDriftFunction(double rt)
{
    // QString::arg formats the double in its default short form, so 0.5 + f × 0.1 appears as 0.5,
    // 0.6, 0.7 and 0.8.
    return QString(R"({"mass_range": [100, 1000], "scans": [{"rt": %1}],
                       "drift": {"bins": 2, "generate": {"scale_points": 10, "points_per_bin": 1}}})")
        .arg(rt);
}

TEST_F(WatersIms, EachDriftFileIsAFunctionAndTheGroupsAreTypedByPosition)
{
    QStringList functions;
    for (int f = 0; f < 4; ++f)
        functions << smallDriftFunction(0.5 + f * 0.1);
    // four.raw is left with the fixture's default drift files. one.raw lists only _FUNC001.CDT, so
    // only the first function is read and one group results.
    raw(QString(R"({"functions": [%1]})").arg(functions.join(',')), "four.raw");
    // The same functions with a single drift file: only the first is read.
    raw(QString(R"({"functions": [%1], "cdt_files": ["_FUNC001.CDT"]})").arg(functions.join(',')), "one.raw");

    struct Case {
        QString input;
        QStringList types;
    };
    const std::vector<Case> cases{
        {"one.raw", {"1|Chunk IM Low-Energy MS"}},
        {"four.raw", {"1|Chunk IM Low-Energy MS", "2|Chunk IM High-Energy MS", "3|Lock-Mass", "4|Unknown"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        // The function roles of -F play no part.
        const auto run = convert({"-m", "MSE", "-F", "le:2,he:1", c.input});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(run.problems(), QStringList());
        EXPECT_EQ(groupTypes(), c.types);
        // Each function has one scan with two drift bins, so there are two scans per group: 2 for
        // one.raw and 8 for four.raw.
        EXPECT_EQ(value("SELECT count(*) FROM scans"), QString::number(2 * c.types.size()));
        // The acquisition's name is the input argument exactly as given on the command line.
        EXPECT_EQ(rows("SELECT name, mode, device FROM acquisitions"), QStringList({c.input + "|MSE|Waters Q-TOF"}));
    }
}

TEST_F(WatersIms, EveryDriftBinIsAChunkAndEachScanGivesOneScanPerBin)
{
    // There are 200 drift bins starting at 0.5 with steps of 0.05, and two scans with one
    // generated point per bin. That gives 2 × 200 scans and 400 points.
    raw(R"({"functions": [{"mass_range": [100, 1000], "scans": [{"rt": 0.5}, {"rt": 1.25}],
      "drift": {"bins": 200, "time_start": 0.5, "time_step": 0.05,
                "generate": {"scale_points": 50, "points_per_bin": 1}}}]})");
    const auto run = convert({"-m", "MSE", "-p", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);

    // Scan s (from 0) gives the ids 200·s + 1 … 200·s + 200, with chunk indexes 1 … 200.
    EXPECT_EQ(rows("SELECT time, count(*), min(scan_index), max(scan_index), min(scan_group_chunk_index), "
                   "max(scan_group_chunk_index) FROM scans GROUP BY time ORDER BY time"),
              QStringList({"0.5|200|1|200|1|200", "1.25|200|201|400|1|200"}));
    // Chunk index equals (scan_index − 1) mod 200 + 1. For example, scan 201 is the first bin of
    // the second scan and has chunk 1.
    EXPECT_EQ(value("SELECT count(*) FROM scans WHERE (scan_index - 1) % 200 + 1 != scan_group_chunk_index"), "0");
    EXPECT_EQ(value("SELECT count(*) FROM ms_specdata"), "400");

    // One chunk per drift bin at its drift time.
    EXPECT_EQ(value("SELECT count(*) FROM scan_group_chunks"), "200");
    // Each chunk's min and max are both its bin's drift time, start + (k − 1) × step. For chunk
    // 200 that is 0.5 + 199 × 0.05 = 10.45.
    EXPECT_EQ(rows("SELECT chunk_index, type, printf('%.4f', min), printf('%.4f', max) FROM scan_group_chunks "
                   "WHERE chunk_index IN (1, 2, 200) ORDER BY chunk_index"),
              QStringList({"1|IM|0.5000|0.5000", "2|IM|0.5500|0.5500", "200|IM|10.4500|10.4500"}));
}

TEST_F(WatersIms, ChunksAreSonarWhenTheFirstScanOfFunctionOneSaysSo)
{
    struct Case {
        const char* items0;  // scan items of function 1
        const char* items1;  // scan items of function 2
        const char* type;
    };
    // Only function 1's first-scan item 481 decides the type, and only "1" or true count as SONAR
    // ("1.0" does not). Function 2's item is ignored, and the chosen type applies to the chunks of
    // both groups.
    const std::vector<Case> cases{
        {R"({"481": "1"})", "{}", "SONAR"},
        {R"({"481": true})", "{}", "SONAR"},
        {R"({"481": "0"})", R"({"481": "1"})", "IM"},
        {R"({"481": "1.0"})", "{}", "IM"},
        {"{}", R"({"481": "1"})", "IM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.items0) + " " + c.items1);
        raw(QString(R"({"functions": [
          {"items": %1, "mass_range": [100, 1000], "scans": [{"rt": 0.5}], "drift": {"bins": 2}},
          {"items": %2, "mass_range": [100, 1000], "scans": [{"rt": 0.6}], "drift": {"bins": 3}}]})")
                .arg(c.items0, c.items1));
        const auto run = convert({"-m", "MSE", "run.raw"});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(rows("SELECT g.scan_group_index, count(*), c.type FROM scan_group_chunks c JOIN scan_groups g "
                       "ON g.id = c.scan_group_id GROUP BY g.id ORDER BY g.id"),
                  QStringList({QString("1|2|%1").arg(c.type), QString("2|3|%1").arg(c.type)}));
    }
}

// The cross section of the builder's default calibration (docs/internals/masslynx-store.md).
double defaultCrossSection(double driftTime, double mz, int charge)
{
    // The drift time is first reduced by 1.41·√mz / 1000. The cross section is then
    // 400·z·√(reduced time) / √(reduced mass). For time 2.0, m/z 100 and z 1: 2 − 0.0141 = 1.9859,
    // reduced mass 100 × 28.0134 / 128.0134 ≈ 21.883, giving ≈ 120.5.
    const double reducedTime = driftTime - 1.41 * std::sqrt(mz) / 1000.0;
    const double ionMass = mz * charge;
    const double reducedMass = ionMass * 28.0134 / (ionMass + 28.0134);
    return 400.0 * charge * std::sqrt(reducedTime) / std::sqrt(reducedMass);
}

TEST_F(WatersIms, EachChunkHasCrossSectionsForThousandMzStepsAndChargesOneToNine)
{
    // Function 1 has two bins at drift times 2.0 and 4.0 over m/z 100 to 1100. Function 2's range
    // is only 0.0001 wide, and function 3's range is empty.
    raw(R"({"functions": [
      {"mass_range": [100, 1100], "scans": [{"rt": 0.5}], "drift": {"times": [2.0, 4.0]}},
      {"mass_range": [1000, 1000.0001], "scans": [{"rt": 0.6}], "drift": {"times": [3.0]}},
      {"mass_range": [500, 500], "scans": [{"rt": 0.7}], "drift": {"times": [3.0]}}]})");
    const auto run = convert({"-m", "MSE", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);

    QStringList expected;
    // Each chunk and each charge from 1 to 9 get 1000 m/z values 100, 101, …, 1099. The range end
    // 1100 itself is never reached.
    for (int chunk = 1; chunk <= 2; ++chunk)
        for (int z = 1; z <= 9; ++z)
            expected << QString("%1|%2|1000|100.0|1099.0").arg(chunk).arg(z);
    EXPECT_EQ(rows("SELECT c.chunk_index, c.z, count(*), min(c.mz), max(c.mz) FROM scan_group_chunk_ccs c "
                   "JOIN scan_groups g ON g.id = c.scan_group_id WHERE g.scan_group_index = 1 "
                   "GROUP BY c.chunk_index, c.z ORDER BY c.chunk_index, c.z"),
              expected);
    // The m/z steps are w = (1100 − 100) / 1000 = 1 apart.
    EXPECT_EQ(value("SELECT count(DISTINCT mz) FROM scan_group_chunk_ccs c JOIN scan_groups g ON "
                    "g.id = c.scan_group_id WHERE g.scan_group_index = 1 AND mz != round(mz)"),
              "0");

    struct Probe {
        int chunk;
        double driftTime;
        double mz;
        int charge;
    };
    // Chunk 1 carries drift time 2.0 and chunk 2 carries 4.0. The probes cover the lowest m/z, a
    // middle one and the highest m/z with the largest charge.
    for (const Probe& p : {Probe{1, 2.0, 100.0, 1}, Probe{2, 4.0, 500.0, 2}, Probe{2, 4.0, 1099.0, 9}}) {
        const double ccs = value(QString("SELECT c.ccs FROM scan_group_chunk_ccs c JOIN scan_groups g ON "
                                         "g.id = c.scan_group_id WHERE g.scan_group_index = 1 AND "
                                         "c.chunk_index = %1 AND c.z = %2 AND c.mz = %3")
                                     .arg(p.chunk)
                                     .arg(p.charge)
                                     .arg(p.mz))
                               .toDouble();
        // The tolerance is relative (1e-5 of the stored value), because cross sections differ
        // widely across the probes.
        EXPECT_NEAR(ccs, defaultCrossSection(p.driftTime, p.mz, p.charge), 1e-5 * ccs)
            << p.chunk << " " << p.mz << " " << p.charge;
    }

    // A range narrower than single precision resolves gives its few distinct m/z, never an endless
    // table; an empty range gives none.
    const QStringList narrow = rows(
        "SELECT g.scan_group_index, c.z, count(*), min(c.mz) FROM scan_group_chunk_ccs c JOIN scan_groups g ON "
        "g.id = c.scan_group_id WHERE g.scan_group_index > 1 GROUP BY g.id, c.z ORDER BY g.id, c.z");
    // Nine rows means one per charge, all from group 2. The empty-range group 3 must add no rows
    // at all.
    ASSERT_EQ(narrow.size(), 9);
    for (const QString& row : narrow) {
        const QStringList fields = row.split('|');
        EXPECT_EQ(fields[0], "2");
        EXPECT_LE(fields[2].toInt(), 2) << row.toStdString();
        EXPECT_EQ(fields[3], "1000.0");
    }
}

// With "scale_offset" 7, mass index i reads scale position i − 7. In bin 1, indices 17, 9, 17
// therefore read 400.05, 399.97 and 400.05 again. Flag 2 marks a saturated point.
TEST_F(WatersIms, SpectraAreCentroidedUnlessProfileIsKept)
{
    // Bin 0: a Gaussian profile peak at m/z 400 with a saturated apex. Bin 1: points out of order, one
    // m/z read twice.
    raw(R"({"functions": [{"mass_range": [100, 1000], "scans": [{"rt": 1.0}], "drift": {"bins": 2, "scans": [
      {"scale": [399.95, 399.96, 399.97, 399.98, 399.99, 400.0, 400.01, 400.02, 400.03, 400.04, 400.05],
       "scale_offset": 7,
       "bins": [{"bin": 0, "indices": [7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17],
                 "intensities": [0, 2, 30, 200, 700, 1000, 700, 200, 30, 2, 0],
                 "flags": [0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0]},
                {"bin": 1, "indices": [17, 9, 17], "intensities": [5, 6, 7], "flags": [2, 0, 0]}]}]}}]})");
    const QString saturated =
        "SELECT printf('%.4f', m.mz) FROM ms_saturated_data x JOIN ms_specdata m ON "
        "m.id = x.ms_specdata_id";

    auto run = convert({"-m", "MSE", "-p", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    QStringList bin0;
    for (const char* point :
         {"399.9500|0.0", "399.9600|2.0", "399.9700|30.0", "399.9800|200.0", "399.9900|700.0", "400.0000|1000.0",
          "400.0100|700.0", "400.0200|200.0", "400.0300|30.0", "400.0400|2.0", "400.0500|0.0"})
        bin0 << QString("1|1|") + point;
    // Bin 1 is stored sorted by m/z, and the repeated 400.05 keeps only its later value, 7.
    EXPECT_EQ(groupPoints(1), bin0 + QStringList({"2|2|399.9700|6.0", "2|2|400.0500|7.0"}));
    // The later reading of m/z 400.05 replaced the saturated one.
    EXPECT_EQ(rows(saturated), QStringList({"400.0000"}));

    // Without -p, bin 0's profile collapses to fewer than its 11 points. The strongest point stays
    // at 400.0000 and still carries the saturation mark.
    run = convert({"-m", "MSE", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(run.problems(), QStringList());
    const QString bin0Points = "FROM ms_specdata m JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 1";
    EXPECT_LT(value("SELECT count(*) " + bin0Points).toInt(), 11);
    EXPECT_EQ(value("SELECT printf('%.4f', m.mz) " + bin0Points + " ORDER BY m.signal DESC LIMIT 1"), "400.0000");
    EXPECT_EQ(rows(saturated), QStringList({"400.0000"}));
}

TEST_F(WatersIms, ScansAreThinnedByTheRetentionTimesOfTheFirstAndLastScan)
{
    // 30 scans from 0 to 2.9 minutes: at 5 scans per minute every round(30 / 2.9 / 5) = 2nd scan is
    // kept. The function's time range (30 minutes, which would give no thinning) plays no part.
    raw(R"({"functions": [{"time_range": [0, 30], "mass_range": [100, 1000],
      "generate": {"scans": 30, "rt_start": 0, "rt_end": 2.9, "peaks": 0},
      "drift": {"bins": 1, "generate": {"scale_points": 10, "points_per_bin": 1}}}]})",
        "spread.raw");
    // Five scans all at one time: no duration to thin over.
    raw(R"({"functions": [{"mass_range": [100, 1000],
      "generate": {"scans": 5, "rt_start": 2, "rt_end": 2, "peaks": 0},
      "drift": {"bins": 1, "generate": {"scale_points": 10, "points_per_bin": 1}}}]})",
        "instant.raw");

    struct Case {
        QString input;
        QStringList scanRate;
        QString scans;  // count, first and last scan index
        QString discarded;
    };
    // For spread.raw with -R 5, every second of the 30 scans is kept, leaving 15 with the last at
    // raw position 29. Indexes are not renumbered, and half the scans are reported as discarded.
    // instant.raw spans no time, so all 5 scans stay.
    const std::vector<Case> cases{
        {"spread.raw", {"-R", "5"}, "15|1|29", "50.0"},
        {"spread.raw", {}, "30|1|30", "0.0"},
        {"instant.raw", {"-R", "5"}, "5|1|5", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.input + " " + c.scanRate.join(' ')).toStdString());
        const auto run = convert(QStringList{"-m", "MSE"} + c.scanRate + QStringList{c.input});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(value("SELECT count(*) || '|' || min(scan_index) || '|' || max(scan_index) FROM scans"), c.scans);
        EXPECT_TRUE(run.logged("[INFO] Percent of full scans discarded equal to: " + c.discarded)) << describe(run);
    }
    // This reads the last case's document, instant.raw with nothing discarded, whose indexes run
    // without gaps.
    EXPECT_EQ(rows("SELECT scan_index FROM scans ORDER BY id LIMIT 3"), QStringList({"1", "2", "3"}));
}

// Group 1 has signals 50, 150 and 250; group 2 has 100 and 101.
TEST_F(WatersIms, EachGroupIsFilteredByTheSignalThreshold)
{
    raw(R"({"functions": [
      {"mass_range": [100, 1000], "scans": [{"rt": 0.5}], "drift": {"bins": 1, "scans": [{"scale": [100, 200, 300],
        "bins": [{"bin": 0, "indices": [0, 1, 2], "intensities": [50, 150, 250]}]}]}},
      {"mass_range": [100, 1000], "scans": [{"rt": 0.6}], "drift": {"bins": 1, "scans": [{"scale": [400, 500],
        "bins": [{"bin": 0, "indices": [0, 1], "intensities": [100, 101]}]}]}}]})");
    const auto run = convert({"-m", "MSE", "-p", "-f", "100", "run.raw"});
    ASSERT_EQ(run.status, 0) << describe(run);
    // The threshold is logged once per group, hence "100 100" for the two functions.
    EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: 100 100")) << describe(run);
    EXPECT_EQ(groupPoints(1), QStringList({"1|1|200.0000|150.0", "1|1|300.0000|250.0"}));
    // The 100 is dropped: a signal equal to the threshold does not pass.
    EXPECT_EQ(groupPoints(2), QStringList({"1|1|500.0000|101.0"}));
}

TEST_F(WatersIms, TheAnalogChannelOfADigitIsTheRadioTrace)
{
    raw(QString(R"({"functions": [%1],
      "analog": [{"description": "UV 254", "times": [0.5], "values": [1]},
                 {"description": "RAD 1", "times": [0.5, 1.0], "values": [10, 20]}]})")
            .arg(smallDriftFunction(0.5)));
    struct Case {
        QStringList options;
        QStringList trace;
    };
    // -M counts channels from 0, so 1 selects "RAD 1" and 0 selects "UV 254". The channel's
    // description names both the acquisition and its trace.
    const std::vector<Case> cases{
        // Without a digit no channel is read, whatever its description.
        {{}, {}},
        {{"-M", "1"}, {"RAD 1|RAD 1|0.5|10.0", "RAD 1|RAD 1|1.0|20.0"}},
        {{"-M", "0"}, {"UV 254|UV 254|0.5|1.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const auto run = convert(QStringList{"-m", "MSE"} + c.options + QStringList{"run.raw"});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(run.problems(), QStringList());
        EXPECT_EQ(radioTrace(), c.trace);
        // Reading or skipping a channel leaves the MS data alone: two scans every time.
        EXPECT_EQ(value("SELECT count(*) FROM scans"), "2");
    }

    // Channel 5 exceeds the two channels present, so conversion fails with status 1, the reader's
    // message and the two usual closing errors.
    const auto run = convert({"-m", "MSE", "-M", "5", "run.raw"});
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_EQ(run.problems(),
              QStringList({"[ERROR] Analog channel 5 asked for as radio measurement does not exist in run.raw (number "
                           "of channels: 2)",
                           "[ERROR] Error during input file conversion",
                           "[ERROR] Error during MassLynx raw directory conversion"}));
}

}  // namespace
