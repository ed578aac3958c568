// The steps the conversion drivers share: the filter messages, the radio reader chosen for a
// measurement, the custom information handed to the exporter, and one driver run around a reader
// that is a plain function here, so the order of the steps and their failures show without any
// input format.
#include "app/driver_steps.h"
#include "app/application.h"
#include "app/drivers.h"
#include "app/radio_step.h"
#include "app/signal_filter_step.h"
#include "app/write_output.h"
#include "diag/exceptions.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <limits>
#include <vector>

namespace {

using testsupport::queryRows;
using testsupport::queryValue;

TEST(FilterMessages, ThresholdsInGeneralNotationAndPercentWithOneDecimal)
{
    // An empty list leaves only the prefix and its trailing space.
    EXPECT_EQ(thresholdsMessage({}), "Signal filter threshold set to: ");
    EXPECT_EQ(thresholdsMessage({500.0}), "Signal filter threshold set to: 500");
    // Values are printed with six significant digits, like printf %g, and joined by single spaces:
    // 1234567 gives 1.23457e+06 and 98.76543 gives 98.7654.
    EXPECT_EQ(thresholdsMessage({0.0, 1234567.0, 0.000012345678, 98.76543}),
              "Signal filter threshold set to: 0 1.23457e+06 1.23457e-05 98.7654");

    // Each fraction is multiplied by 100 and printed with one decimal: 0.123456 gives 12.3,
    // 0.00049 gives 0.049 and is shown as 0.0, and NaN prints as nan.
    const std::vector<std::pair<double, QString>> fractions{
        {0.0, "0.0"},
        {1.0, "100.0"},
        {0.5, "50.0"},
        {0.123456, "12.3"},
        {0.00049, "0.0"},
        {2.0 / 3.0, "66.7"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [fraction, text] : fractions)
        EXPECT_EQ(discardedMessage(fraction), "Percent of full scans discarded equal to: " + text);
}

TEST(RadioStep, ReaderChosenByTheMeasurementName)
{
    struct Case {
        QString measurement;
        bool analogChannelInUse;
        RadioSource expected;
    };
    // Rules traced by the rows: an empty name gives None; names ending in .csv or .txt always go
    // to the CSV reader; any other name goes to RadioSource::LauraFile, or to None while the
    // analog channel is in use.
    const std::vector<Case> cases{
        {"", false, RadioSource::None},
        {"trace.csv", false, RadioSource::CsvFile},
        {"trace.txt", false, RadioSource::CsvFile},
        {"trace.csv", true, RadioSource::CsvFile},
        {"run.Measurement", false, RadioSource::LauraFile},
        {"trace.CSV", false, RadioSource::LauraFile},  // the name test is case-sensitive
        {"3", false, RadioSource::LauraFile},          // a digit goes to Laura unless the reader takes it
        {"3", true, RadioSource::None},
        {"run.Measurement", true, RadioSource::None},
    };
    // The streamed text names the failing row, since a plain loop has no parameter name to report.
    for (const Case& c : cases)
        EXPECT_EQ(radioSourceOf(c.measurement, c.analogChannelInUse), c.expected)
            << c.measurement.toStdString() << (c.analogChannelInUse ? " with an analog channel" : "");
}

TEST(RadioAnalogChannel, UnsignedDecimalUpToTen)
{
    // Only plain digits from 0 to 10 give a channel; a sign, trailing text, the hex form, 11 or an
    // empty name give -1.
    const std::vector<std::pair<QString, int>> cases{
        {"", -1}, {"0", 0}, {"3", 3}, {"10", 10}, {"11", -1}, {"-1", -1}, {"3a", -1}, {"0x3", -1}, {"trace.csv", -1},
    };
    for (const auto& [measurement, channel] : cases)
        EXPECT_EQ(radioAnalogChannel(measurement), channel) << measurement.toStdString();
}

TEST(WriteOutput, CompoundNamesAreTakenOutOfTheCustomInformation)
{
    QMultiMap<QString, QString> info;
    info.insert("Operator", "Ana");
    info.insert("Compound_Name", "caffeine");
    info.insert("Batch", "12");
    info.insert("Compound_Name", "theophylline");
    // Both Compound_Name values reach compoundNames, and every other key stays in metadata.
    const ExportInformation split = splitCustomInfo(info);
    // The value added last comes first.
    EXPECT_EQ(split.compoundNames, (QStringList{"theophylline", "caffeine"}));
    // keys() is sorted, and Compound_Name no longer appears among them.
    EXPECT_EQ(split.metadata.keys(), (QStringList{"Batch", "Operator"}));
    EXPECT_EQ(split.metadata.value("Operator"), "Ana");
    EXPECT_EQ(split.metadata.value("Batch"), "12");
}

// One DDS group: an MS scan with points of signal 5, 50 and 500, and an MS/MS scan below it.
void fillAcquisition(nolda::Acquisition& acquisition)
{
    acquisition.setName("made in memory");
    acquisition.setMode(nolda::Mode::DDS);
    nolda::ScanGroup& group = acquisition.appendScanGroup(nolda::ScanGroup(0, nolda::ScanGroupType::DDS, 0.0));
    auto* ms = new nolda::MSScan;
    ms->setId(1);
    ms->setStartTime(0.5);
    // With a threshold of 50, the points of 5 and 50 are dropped and 500 is kept, as the filter
    // test expects.
    ms->spectrum().append(100.0, 5.0f);
    ms->spectrum().append(200.0, 50.0f);
    ms->spectrum().append(300.0, 500.0f);
    auto* msms = new nolda::MSMSScan;
    msms->setId(2);
    msms->setStartTime(0.6);
    msms->spectrum().append(150.0, 7.0f);
    // Only the MS scan is added to the group; the MS/MS scan is reached through it as a child.
    ms->addChild(msms);
    group.addScan(ms);
}

// Each test gets a fresh temporary directory, output path, default settings, Application and log
// capture; run passes them to runDriverSteps with the given steps and reader.
class DriverRun : public testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp stops the test before output can point into a directory that does not
        // exist.
        ASSERT_TRUE(dir.isValid());
        output = dir.filePath("out.db");
    }
    bool run(const DriverSteps& steps, const ReadStep& read)
    {
        return runDriverSteps(&application, output, settings, steps, read);
    }
    // A ReadStep that fills the acquisition in memory and reports success.
    static bool filled(nolda::Acquisition& acquisition)
    {
        fillAcquisition(acquisition);
        return true;
    }

    QTemporaryDir dir;
    QString output;
    RunSettings settings;
    Application application;
    testsupport::LogCapture log;
};

TEST_F(DriverRun, ReadRadioFilterAndExport)
{
    settings.filterThreshold = 50.0;
    // Radio reading is on by default in DriverSteps, so this CSV from the test data is read
    // without setting a flag.
    settings.radioMeasurement = testsupport::testDataDir() + "/radio/comma.csv";
    DriverSteps steps;
    // The filter runs only when asked for; the next test leaves it off.
    steps.commonFilter = true;
    ASSERT_TRUE(run(steps, filled)) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.problemLines().isEmpty()) << log.problemLines().join('\n').toStdString();
    EXPECT_TRUE(log.lines().contains("INFO Signal filter threshold set to: 50"));
    // No full scan is discarded, because the MS scan still holds the point of 500.
    EXPECT_TRUE(log.lines().contains("INFO Percent of full scans discarded equal to: 0.0"));

    // The fixed threshold drops the MS points at or below 50; the MS/MS scan is not a listed scan.
    EXPECT_EQ(queryRows(output,
                        "SELECT s.scan_index, m.mz, m.signal FROM ms_specdata m JOIN scans s ON "
                        "s.id = m.scan_id ORDER BY m.id"),
              (QStringList{"1|300.0|500.0", "2|150.0|7.0"}));
    // Each CSV row becomes one chromatogram point, stored under the measurement path in a
    // chromatogram named Undefined.
    EXPECT_EQ(queryRows(output,
                        "SELECT r.name, c.name, d.time, d.cpm FROM radio_acquisitions r JOIN "
                        "radio_chromatograms c ON c.radio_acquisition_id = r.id JOIN radio_chromatogram_data d "
                        "ON d.radio_chromatogram_id = c.id ORDER BY d.id"),
              (QStringList{settings.radioMeasurement + "|Undefined|1.5|200.0",
                           settings.radioMeasurement + "|Undefined|2.0|300.0",
                           settings.radioMeasurement + "|Undefined|2.5|250.0"}));
}

TEST_F(DriverRun, WithoutRadioAndFilterStepsTheAcquisitionIsExportedAsRead)
{
    settings.filterThreshold = 50.0;
    settings.radioMeasurement = testsupport::testDataDir() + "/radio/comma.csv";
    DriverSteps steps;
    steps.radio = false;
    ASSERT_TRUE(run(steps, filled));
    // All four points, three MS and one MS/MS, reach the document unfiltered.
    EXPECT_EQ(queryValue(output, "SELECT count(*) FROM ms_specdata"), "4");
    EXPECT_EQ(queryValue(output, "SELECT count(*) FROM radio_acquisitions"), "0");
    // The threshold is set, but commonFilter stays off, so no filter message is logged.
    EXPECT_FALSE(log.lines().join('\n').contains("Signal filter threshold"));
}

TEST_F(DriverRun, FailuresOfEachStepEndWithTheirMessageAndNoDocument)
{
    struct Case {
        const char* name;
        ReadStep read;
        RunSettings settings;
        QStringList problems;
    };
    // Each failing step needs its own trigger, so each row carries its own settings.
    RunSettings missingRadio;
    missingRadio.radioMeasurement = dir.filePath("missing.csv");
    RunSettings unknownFormat;
    unknownFormat.outputFormat = 3;
    const std::vector<Case> cases{
        {"reader fails",
         [](nolda::Acquisition&) { return false; },
         RunSettings(),
         {"ERROR Error during input file conversion"}},
        {"reader throws its failure",
         [](nolda::Acquisition&) -> bool { throw QString("Mode not handled"); },
         RunSettings(),
         {"ERROR Mode not handled"}},
        {"radio file missing",
         filled,
         missingRadio,
         {"ERROR Unable to open radio file: '" + missingRadio.radioMeasurement + "'", "WARNING empty values",
          "ERROR Unable to process CSV file: '" + missingRadio.radioMeasurement + "'",
          "ERROR Error during radio measurement file conversion"}},
        {"unknown output format",
         filled,
         unknownFormat,
         {"ERROR Unknown output format", "ERROR Error during output file exporting"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture caseLog;
        // Default DriverSteps keep radio on, so the missing CSV fails at the radio step.
        EXPECT_FALSE(runDriverSteps(&application, output, c.settings, DriverSteps(), c.read));
        EXPECT_EQ(caseLog.problemLines(), c.problems);
        // No document is left behind after any of the failed steps.
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

TEST_F(DriverRun, TextDumpThatCannotBeWrittenFails)
{
    settings.outputFormat = RunSettings::TextOutput;
    output = dir.filePath("no/such/folder/out.txt");
    EXPECT_FALSE(run(DriverSteps(), filled));
    // Three messages, from the innermost writer outwards.
    EXPECT_EQ(log.problemLines(),
              (QStringList{"ERROR Unable to open file " + output, "ERROR Failed to export to text file",
                           "ERROR Error during output file exporting"}));
}

TEST_F(DriverRun, ExceptionsOfTheReaderPassThrough)
{
    // orvo::Abort passes out of runDriverSteps, unlike the QString thrown in the failure table,
    // which becomes a logged error.
    EXPECT_THROW(run(DriverSteps(), [](nolda::Acquisition&) -> bool { throw orvo::Abort("broken"); }), orvo::Abort);
    EXPECT_FALSE(QFileInfo::exists(output));
}

TEST_F(DriverRun, ProgressIsFinishedOnlyWhereTheDriverSaysSo)
{
    QSignalSpy finished(orvo::Progress::instance(), &orvo::Progress::finished);
    ASSERT_TRUE(run(DriverSteps(), filled));
    // finishProgress is off by default, so a successful run sends no finished signal.
    EXPECT_EQ(finished.count(), 0);
    DriverSteps finishing;
    finishing.finishProgress = true;
    ASSERT_TRUE(run(finishing, filled));
    EXPECT_EQ(finished.count(), 1);
    // A failed driver does not finish.
    EXPECT_FALSE(run(finishing, [](nolda::Acquisition&) { return false; }));
    // The count stays at 1, from the earlier finishing run.
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(DriverRun, ExportAdvancesTheProgressThroughTheApplication)
{
    QSignalSpy changed(orvo::Progress::instance(), &orvo::Progress::progressChanged);
    // Default steps leave the filter off, so both scans of the acquisition reach the export.
    ASSERT_TRUE(run(DriverSteps(), filled));
    // One step per exported scan: the MS/MS scan, then its parent.
    EXPECT_EQ(changed.count(), 2);
}

}  // namespace
