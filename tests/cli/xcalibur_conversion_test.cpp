// Xcalibur text exports converted by the built program: scans and MS/MS scans read back from the
// document, the failures of the reader and of the export, and the common filter step the driver runs
// (fixed and automatic thresholds from the command line and the environment, the automatic scan rate).
#include "conversion_support.h"
#include "model/acquisition.h"
#include "processing/ms_auto_filterer.h"
#include "readers/text/xcalibur_txt_converter.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>

namespace {

using conversion::describe;
using conversion::ventrel;
using testsupport::queryRows;
using testsupport::queryValue;

QString xcaliburFixture(const QString& name)
{
    return testsupport::testDataDir() + "/xcalibur/" + name;
}

// dds_run.txt with its second "ScanHeader # 4" renumbered 5: the document holds one scan per index of
// a group, so the repeated index cannot be exported as it is.
QString writeDdsRunWithDistinctIndexes(const QString& path)
{
    QString text = testsupport::readTextFile(xcaliburFixture("dds_run.txt"));
    const int first = text.indexOf("ScanHeader # 4\n");
    const int second = text.indexOf("ScanHeader # 4\n", first + 1);
    if (first < 0 || second < 0)
        return QString();
    text.replace(second, 14, "ScanHeader # 5");
    testsupport::writeTextFile(path, text);
    return path;
}

// An export of `scans` centroid MS scans of `pointsPerScan` points each over 0.1 minutes: exponential
// noise (mean 10) with a few strong peaks, so the automatic threshold lands above the noise.
QString writeNoisyRun(const QString& path, int scans = 61, int pointsPerScan = 170)
{
    QString text = "Xcalibur text export\nRunHeaderInfo\nacqui_file = C:\\data\\noisy_run\n";
    uint32_t state = 12345;
    auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return (static_cast<double>(state >> 8) + 0.5) / 16777216.0;
    };
    for (int s = 0; s < scans; ++s) {
        text += QString("ScanHeader # %1\nstart_time = %2, end_time = 0.000000, packet_type = 0\n")
                    .arg(s + 1)
                    .arg(0.1 * s / (scans - 1), 0, 'f', 6);
        if (s == 0)
            text += "Precursor Mass = \n";
        for (int p = 0; p < pointsPerScan; ++p) {
            const double signal = p % 40 == 7 ? 2000.0 + 10.0 * p : -10.0 * std::log(uniform());
            text += QString("Packet # %1, intensity = %2, mass/position = %3\n")
                        .arg(p)
                        .arg(signal, 0, 'f', 3)
                        .arg(100.0 + 0.5 * p, 0, 'f', 6);
        }
    }
    testsupport::writeTextFile(path, text);
    return path;
}

// What the automatic threshold of the one group of `path` is, computed here from the reader's output.
double automaticThresholdOf(const QString& path)
{
    nolda::Acquisition acquisition;
    orvo::XCaliburTxtConverter reader;
    if (!reader.convert(path, acquisition, 0, 0, 2, 0.0) || acquisition.scanGroups().size() != 1)
        return -1.0;
    orvo::MSAutoFilterer filterer;
    filterer.computeThreshold(acquisition.scanGroups().front());
    return filterer.threshold();
}

class XcaliburConversion : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        output = dir.filePath("out.db");
    }
    conversion::Run convert(const QString& input, const QStringList& options = {}, const QStringList& environment = {})
    {
        return ventrel(QStringList{"-v", "2", "-m", "DDS"} + options + QStringList{input, output}, dir.path(),
                       environment);
    }
    QStringList rows(const QString& sql) const { return queryRows(output, sql); }

    QTemporaryDir dir;
    QString output;
};

TEST_F(XcaliburConversion, ScansAndMsmsScansInTheDocument)
{
    const QString input = writeDdsRunWithDistinctIndexes(dir.filePath("dds_run.txt"));
    ASSERT_FALSE(input.isEmpty());
    const auto run = convert(input, {"-s", "PARENT", "-d", "Thermo Ion-Trap", "-t", "4.5"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.problems().isEmpty());
    // The common filter step ran, with the default fixed threshold 0 (nothing dropped).
    EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: 0"));
    EXPECT_TRUE(run.logged("[INFO] Percent of full scans discarded equal to: 0.0"));

    EXPECT_EQ(rows("SELECT name, mode, device, solution, time FROM acquisitions"),
              QStringList{"orbitrap_dds_run01|DDS|Thermo Ion-Trap|PARENT|4.5"});
    EXPECT_EQ(rows("SELECT t.type FROM scan_group_types t"), QStringList{"DDS"});
    EXPECT_EQ(rows("SELECT scan_index, time, mass_spec_pos FROM scans ORDER BY id"),
              (QStringList{"1|0.01|1", "2|0.02|2", "3|0.03|2", "4|0.04|1", "5|0.05|1", "9|0.09|3", "12|0.12|3"}));
    EXPECT_EQ(rows("SELECT s.scan_index, p.scan_index, d.precursor_mz, d.collision_energy FROM msms_scandata d "
                   "JOIN scans s ON s.id = d.scan_id JOIN scans p ON p.id = d.parent_scan_id ORDER BY s.id"),
              (QStringList{"2|1|445.12|35.0", "3|1|446.12|30.0", "9|5|350.35|28.5", "12|5|0.0|31.0"}));
    EXPECT_EQ(rows("SELECT s.scan_index, m.mz, m.signal FROM ms_specdata m JOIN scans s ON s.id = m.scan_id "
                   "WHERE s.scan_index IN (2, 4, 5) ORDER BY m.id"),
              (QStringList{"2|120.081|150.5", "2|227.1025|980.25", "2|399.144|44.0", "4|500.5|30.0", "4|600.6|20.0",
                           "5|700.7|5.0"}));
    // The profile block is centroided: one point per peak.
    EXPECT_EQ(rows("SELECT round(m.mz, 2) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 1 "
                   "ORDER BY m.mz"),
              (QStringList{"445.12", "446.12"}));
}

TEST_F(XcaliburConversion, RepeatedScanIndexFailsTheExport)
{
    // The reader keeps both scans numbered 4; the document refuses the second one.
    const auto run = convert(xcaliburFixture("dds_run.txt"));
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_EQ(run.problems(),
              (QStringList{"[ERROR] Unable to save acquisition data", "[ERROR] failed to export to sql file",
                           "[ERROR] Error during output file exporting",
                           "[ERROR] Error during Xcalibur text file conversion"}));
}

TEST_F(XcaliburConversion, FirstScanWithoutParentEndsWithAnExceptionAndNoDocument)
{
    const auto run = convert(xcaliburFixture("no_precursor_mass.txt"));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.problems(), QStringList{"[CRITICAL] ABORT(No parent scan available)"});
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(XcaliburConversion, ParseFailureEndsWithTheReadersChainAndTheRowMessage)
{
    const QString input = dir.filePath("bad_packet.txt");
    testsupport::writeTextFile(input,
                               "RunHeaderInfo\nScanHeader # 1\nPrecursor Mass = \n"
                               "Packet # 0, intensity = lots, mass/position = 100.5\n");
    const auto run = convert(input);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.problems(),
              (QStringList{"[ERROR] Unable to parse m/z and signal at line Packet # 0, intensity = lots, "
                           "mass/position = 100.5",
                           "[ERROR] Unable to convert scan", "[ERROR] Unable to convert scan group",
                           "[ERROR] Unable to process file " + input, "[ERROR] Error during input file conversion",
                           "[ERROR] Error during Xcalibur text file conversion"}));
    EXPECT_FALSE(QFileInfo::exists(output));
}

// A run header without any scan (a cut export) would be an empty document written as a success.
TEST_F(XcaliburConversion, RunWithoutScansIsRefused)
{
    const QString input = dir.filePath("header_only.txt");
    testsupport::writeTextFile(input, "RunHeaderInfo\nacqui_file = C:\\data\\empty\n");
    const auto run = convert(input, {"-f", "AUTO"});
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_TRUE(
        run.logged("[ERROR] No scan found: an Xcalibur text export holds \"ScanHeader\" blocks after its "
                   "header"));
    EXPECT_TRUE(run.logged("[ERROR] Unable to process file " + input));
    EXPECT_TRUE(run.logged("[ERROR] Error during Xcalibur text file conversion"));
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(XcaliburConversion, FilterThresholdFromTheCommandLineAndTheEnvironment)
{
    const QString input = writeNoisyRun(dir.filePath("noisy.txt"));
    const double automatic = automaticThresholdOf(input);
    ASSERT_GT(automatic, 20.0) << "the generated noise should give an automatic threshold above most of it";
    ASSERT_LT(automatic, 500.0);
    const QString automaticText = QString::number(automatic, 'g', 6);

    struct Case {
        const char* name;
        QStringList options;
        QStringList environment;
        QString thresholdText;
        double threshold;
        QStringList problems;
    };
    const std::vector<Case> cases{
        {"no filter", {}, {}, "0", 0.0, {}},
        {"fixed", {"-f", "500"}, {}, "500", 500.0, {}},
        {"automatic", {"-f", "AUTO"}, {}, automaticText, automatic, {}},
        {"environment method wins", {"-f", "500"}, {"VENTREL_OPTION_FILTER_METHOD=auto"}, automaticText, automatic, {}},
        {"environment threshold wins", {"-f", "500"}, {"VENTREL_OPTION_FILTER_THRESHOLD=700"}, "700", 700.0, {}},
        {"bad environment value cancels every override",
         {"-f", "500"},
         {"VENTREL_OPTION_FILTER_THRESHOLD=700", "VENTREL_OPTION_FILTER_METHOD=AUTO"},
         "500",
         500.0,
         {"[WARNING] Unable to convert VENTREL_OPTION_FILTER_METHOD value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = convert(input, c.options, c.environment);
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(run.problems(), c.problems);
        EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: " + c.thresholdText)) << describe(run);
        EXPECT_TRUE(run.logged("[INFO] Percent of full scans discarded equal to: 0.0"));
        // Every point at or below the threshold is gone, every point above it kept.
        const int kept = queryValue(output, "SELECT count(*) FROM ms_specdata").toInt();
        const int below =
            queryValue(output,
                       QString("SELECT count(*) FROM ms_specdata WHERE signal <= %1").arg(c.threshold, 0, 'g', 17))
                .toInt();
        EXPECT_EQ(below, 0);
        EXPECT_GT(kept, 0);
        if (c.threshold == 0.0)
            EXPECT_EQ(kept, 61 * 170);
        else
            EXPECT_LT(kept, 61 * 170);
    }
}

TEST_F(XcaliburConversion, AutomaticScanRateReplacesTheRateGivenBefore)
{
    // 61 scans over 0.1 minutes. Automatic rate: 201.7 - 45.6 ln 0.1 = 306.7 scans/min, step
    // round(61 / 0.1 / 306.7) = 2, 30 scans of 61 removed. Were the rate of -R 100 kept, the step
    // would be 6 and 50 scans removed.
    const QString input = writeNoisyRun(dir.filePath("noisy.txt"));
    struct Case {
        QStringList options;
        QString percent;
        int scans;
    };
    const std::vector<Case> cases{
        {{"-R", "100", "-R", "AUTO"}, "49.2", 31},
        {{"-R", "100"}, "82.0", 11},
        {{}, "0.0", 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        const auto run = convert(input, c.options);
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_TRUE(run.logged("[INFO] Percent of full scans discarded equal to: " + c.percent)) << describe(run);
        EXPECT_EQ(queryValue(output, "SELECT count(*) FROM scans").toInt(), c.scans);
    }
}

}  // namespace
