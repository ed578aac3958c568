// The choice of reader for an input and the checks made before any input is read: format keys, the
// dispatch rows, the radio-measurement names, the output that would replace an input, bounding-box
// files and the working settings.
#include "app/input_dispatch.h"
#include "app/conversion_checks.h"
#include "app/working_settings.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <vector>

namespace {

// The failure a check throws, or the empty text when it passes.
template <typename Check>
QString failureOf(Check check)
{
    // Checks report failure by throwing a QString, so an empty result means the check passed. An
    // exception of any other type is not caught here and reaches the test framework.
    try {
        check();
        return QString();
    } catch (const QString& message) {
        return message;
    }
}

// The key is the text after the last '.' of the final path component, once trailing slashes are
// dropped, and its case is kept: "/data/run.raw//" gives "raw", while "run." and "folder.d/inner"
// give nothing. A path holding ".wiff|" or ".wiff?" keys instead on everything after that marker's
// dot. ".wiff|" is tried first, so "a.wiff?q.wiff|s" gives "wiff|s".
TEST(FormatKey, SuffixOfTheFileNameOrTheWiffMarkers)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"run.csv", "csv"},
        {"/data/run.RAW", "RAW"},
        {"archive.tar.gz", "gz"},
        {"noextension", ""},
        {"folder.d/inner", ""},  // a '.' in a folder name is not the file's suffix
        {"acquisition.d/", "d"},  // a directory as shell completion writes it
        {"/data/run.raw//", "raw"},
        {"run.", ""},
        {"sample.wiff|2", "wiff|2"},
        {"sample.wiff?x=1", "wiff?x=1"},
        // ".wiff|" is looked for first, wherever it stands.
        {"a.wiff?q.wiff|s", "wiff|s"},
        {"a.wiff|b.wiff?c", "wiff|b.wiff?c"},
        {"sample.wiff", "wiff"},
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(formatKey(path), key) << path.toStdString();
}

// Rows are tried in order, and a non-empty unifiId wins over any path. A file ending in raw or RAW
// takes one kind. A lower-case raw that is a directory, or has a '|' in its path, takes the
// directory kind, while the upper-case spelling in those cases matches nothing. TXT and txt pick
// two different text kinds. csv and d match only in lower case, d whether or not it is a
// directory. mzXML matches in any case, and wiff paths and the empty path are Unknown.
TEST(InputKind, FirstMatchingRowOfTheDispatchTable)
{
    struct Case {
        QString path;
        bool isDirectory;
        QString unifiId;
        InputKind expected;
    };
    const std::vector<Case> cases{
        {"anything.csv", false, "sample-7", InputKind::UnifiSampleResult},
        {"run.raw", false, "", InputKind::ThermoRawFile},
        {"run.RAW", false, "", InputKind::ThermoRawFile},
        {"run.raw", true, "", InputKind::WatersRawDirectory},
        {"runs|2/run.raw", false, "", InputKind::WatersRawDirectory},
        // A directory named .RAW and a .RAW path with a bar match no row before the last.
        {"run.RAW", true, "", InputKind::Unknown},
        {"runs|2/run.RAW", false, "", InputKind::Unknown},
        {"run.Raw", false, "", InputKind::Unknown},
        {"run.TXT", false, "", InputKind::MassLynxText},
        {"run.txt", false, "", InputKind::XCaliburText},
        {"run.Txt", false, "", InputKind::Unknown},
        {"spectra.csv", false, "", InputKind::CsvSpectra},
        {"spectra.CSV", false, "", InputKind::Unknown},
        {"acquisition.d", true, "", InputKind::BrukerDirectory},
        {"acquisition.d", false, "", InputKind::BrukerDirectory},
        {"acquisition.D", true, "", InputKind::Unknown},
        {"run.mzXML", false, "", InputKind::MzXml},
        {"run.MZXML", false, "", InputKind::MzXml},
        {"run.mzxml", false, "", InputKind::MzXml},
        {"sample.wiff|1", false, "", InputKind::Unknown},
        {"sample.wiff", false, "", InputKind::Unknown},
        {"", false, "", InputKind::Unknown},
    };
    // A fresh RunSettings per case, so only unifiId differs from the defaults; an empty unifiId
    // leaves the path to decide.
    for (const Case& c : cases) {
        RunSettings settings;
        settings.unifiId = c.unifiId;
        EXPECT_EQ(chooseInputKind(c.path, c.isDirectory, settings), c.expected)
            << c.path.toStdString() << (c.isDirectory ? " (directory)" : "");
    }
}

// Accepted are the empty name, a single digit, or a final component ending in .Measurement,
// .measurement, .csv or .txt exactly as spelled. "10" and "-1" fail because only one digit counts,
// and trace.csv/inner fails because the suffix must belong to the last component. Every refusal
// carries the same message.
TEST(ConversionChecks, RadioMeasurementIsADigitOrAFileOfAKnownKind)
{
    const QStringList accepted{
        "", "0", "3", "9", "run.Measurement", "run.measurement", "trace.csv", "trace.txt", "dir.d/trace.csv"};
    const QStringList refused{
        "10", "-1", "a", "trace.dat", "run.MEASUREMENT", "trace.CSV", "trace.csv.bak", "trace.csv/inner", "trace"};
    for (const QString& name : accepted)
        EXPECT_EQ(failureOf([&] { checkRadioMeasurement(name); }), "") << name.toStdString();
    for (const QString& name : refused)
        EXPECT_EQ(failureOf([&] { checkRadioMeasurement(name); }), "Unsupported radio measurement file")
            << name.toStdString();
}

// Each test gets a fresh temporary directory holding the input, an unrelated existing file, a
// trace file and a bounding-box file that settings can name, a link to the input, and a sub
// folder.
class OutputOverInput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        input = dir.filePath("run.csv");
        testsupport::writeTextFile(input, "100.5,1\n");
        testsupport::writeTextFile(dir.filePath("other.db"), "x");
        testsupport::writeTextFile(dir.filePath("trace.csv"), "1,2\n");
        testsupport::writeTextFile(dir.filePath("boxes.json"), "{}");
        ASSERT_TRUE(QFile::link(input, dir.filePath("link.csv")));
        // sub exists so that dir/sub/../run.csv is a path through a real folder that leads back to
        // the input.
        ASSERT_TRUE(QDir(dir.path()).mkpath("sub"));
    }
    // Binds the fixture's input; default settings name no radio-measurement or bounding-box file.
    QString check(const QString& output, const RunSettings& settings = RunSettings())
    {
        return failureOf([&] { checkOutputIsNotAnInput(output, input, settings); });
    }

    QTemporaryDir dir;
    QString input;
};

TEST_F(OutputOverInput, SameFileByAnyPathIsRefused)
{
    // The message quotes the output and then the input, which here are the same path.
    EXPECT_EQ(check(input),
              "The output file '" + input + "' is the input '" + input + "' itself; choose another output file");
    // Another spelling, and a link, name the same file.
    EXPECT_NE(check(dir.filePath("sub/../run.csv")), "");
    EXPECT_NE(check(dir.filePath("link.csv")), "");

    // Files named in the settings count as inputs too, so writing over the trace or the
    // bounding-box file is refused.
    RunSettings settings;
    settings.radioMeasurement = dir.filePath("trace.csv");
    settings.boundingBoxFile = dir.filePath("boxes.json");
    EXPECT_NE(check(dir.filePath("trace.csv"), settings), "");
    EXPECT_NE(check(dir.filePath("boxes.json"), settings), "");
}

TEST_F(OutputOverInput, OtherFilesAndNewFilesAreAccepted)
{
    EXPECT_EQ(check(dir.filePath("new.db")), "");
    EXPECT_EQ(check(dir.filePath("other.db")), "");
    // An empty output name names no file and passes.
    EXPECT_EQ(check(""), "");
    // A digit names an analog channel, not a file; no file of that name exists here.
    RunSettings settings;
    settings.radioMeasurement = "3";
    EXPECT_EQ(check(dir.filePath("other.db"), settings), "");
}

// Loaded boxes are keyed first by ScanGroup and then by minMZ. The single box of group 2 is
// therefore found under 2 and then 100.0, as {minMZ, maxMZ, minRT, maxRT} = {100, 200, 1, 2}.
TEST(ConversionChecks, BoundingBoxFileIsLoadedOrNamesItsError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = dir.filePath("good.json");
    testsupport::writeTextFile(good, R"({"PeaksBoundaries": [{"minMZ": 100, "maxMZ": 200, "minRT": 1, "maxRT": 2, )"
                                     R"("ScanGroup": 2}]})");
    RunSettings settings;
    settings.boundingBoxFile = good;
    EXPECT_EQ(failureOf([&] { loadBoundingBoxFile(settings); }), "");
    ASSERT_EQ(settings.boundingBoxes.size(), 1u);
    ASSERT_EQ(settings.boundingBoxes.count(2), 1u);
    EXPECT_EQ(settings.boundingBoxes.at(2).at(100.0), (orvo::BoundingBoxList{{100.0, 200.0, 1.0, 2.0}}));

    const QString bad = dir.filePath("bad.json");
    // A box whose minMZ equals maxMZ is refused, with both values in the reason.
    testsupport::writeTextFile(bad, R"({"PeaksBoundaries": [{"minMZ": 500, "maxMZ": 500, "ScanGroup": 1}]})");
    const QString missing = dir.filePath("missing.json");
    // Each failure message gives the path and then the parser's reason in single quotes; a missing
    // file gives the open error.
    const std::vector<std::pair<QString, QString>> failures{
        {bad, "Unable to parse bounding box file: " + bad + " 'Invalid box size: 500 500'"},
        {missing, "Unable to parse bounding box file: " + missing + " 'Unable to open file'"},
    };
    for (const auto& [path, message] : failures) {
        RunSettings failing;
        failing.boundingBoxFile = path;
        EXPECT_EQ(failureOf([&] { loadBoundingBoxFile(failing); }), message);
    }

    // With no file named, nothing is read, nothing fails and no boxes appear.
    RunSettings none;
    EXPECT_EQ(failureOf([&] { loadBoundingBoxFile(none); }), "");
    EXPECT_TRUE(none.boundingBoxes.empty());
}

// workingSettings returns a changed copy. Automatic mode sets the base and log coefficient to
// 201.7 and -45.6 whatever base was given, while given mode keeps 30 and a zero coefficient.
TEST(WorkingSettings, AutomaticScanRateReplacesAGivenRate)
{
    RunSettings commandLine;
    commandLine.scanRateMode = RunSettings::AutomaticScanRate;
    commandLine.scanRateBase = 30.0;  // an earlier -R 30
    // An empty entry list, so no environment override takes part.
    const RunSettings automatic = workingSettings(commandLine, {});
    EXPECT_EQ(automatic.scanRateBase, 201.7);
    EXPECT_EQ(automatic.scanRateLogCoefficient, -45.6);
    // The caller's record is left as it was.
    EXPECT_EQ(commandLine.scanRateBase, 30.0);
    EXPECT_EQ(commandLine.scanRateLogCoefficient, 0.0);

    commandLine.scanRateMode = RunSettings::GivenScanRate;
    const RunSettings given = workingSettings(commandLine, {});
    EXPECT_EQ(given.scanRateBase, 30.0);
    EXPECT_EQ(given.scanRateLogCoefficient, 0.0);
}

// The entries act as in applyEnvironment. A valid method entry alone switches to the automatic
// threshold and keeps the threshold value. Adding a bad convert-UV entry cancels the method change
// too and logs one warning.
TEST(WorkingSettings, EnvironmentOverridesTheCommandLineAndABadValueCancelsIt)
{
    RunSettings commandLine;
    commandLine.filterMethod = RunSettings::FixedThreshold;
    commandLine.filterThreshold = 500.0;
    commandLine.scanRateMode = RunSettings::AutomaticScanRate;

    // One capture spans both calls, so the first call must log nothing for the final comparison to
    // hold only the second call's warning.
    testsupport::LogCapture log;
    const RunSettings overridden = workingSettings(commandLine, {"VENTREL_OPTION_FILTER_METHOD=auto"});
    EXPECT_EQ(overridden.filterMethod, RunSettings::AutomaticThreshold);
    EXPECT_EQ(overridden.filterThreshold, 500.0);
    EXPECT_EQ(overridden.scanRateBase, 201.7);
    EXPECT_TRUE(log.lines().isEmpty());

    const RunSettings cancelled =
        workingSettings(commandLine, {"VENTREL_OPTION_FILTER_METHOD=auto", "VENTREL_OPTION_CONVERT_UV=yes"});
    EXPECT_EQ(cancelled.filterMethod, RunSettings::FixedThreshold);
    EXPECT_EQ(cancelled.filterThreshold, 500.0);
    // The automatic rate does not come from the environment: it stays.
    EXPECT_EQ(cancelled.scanRateBase, 201.7);
    EXPECT_EQ(cancelled.scanRateLogCoefficient, -45.6);
    EXPECT_EQ(log.lines(), QStringList{"WARNING Unable to convert VENTREL_OPTION_CONVERT_UV value"});
}

}  // namespace
