// CSVRadioConverter: separators, time forms, the one "Undefined" trace, its logged lines and failures.
#include "readers/text/csv_radio_converter.h"

#include "support/log_capture.h"
#include "support/test_support.h"
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <utility>
#include <vector>

using orvo::CSVRadioConverter;
using testsupport::LogCapture;
using texttest::Points;
using texttest::pointsOf;

namespace {

// Builds the path of a file in the radio folder of the test data.
QString fixture(const char* name)
{
    return testsupport::testDataDir() + "/radio/" + name;
}

// The one trace of a successful conversion, checked for its name and the radio name.
Points convertOk(const QString& path)
{
    // Expects success, the path as the acquisition name and exactly one trace named "Undefined".
    // On a wrong trace count it returns no points, so the caller's size check fails rather than
    // indexing a missing trace.
    nolda::TraceAcquisition radio;
    CSVRadioConverter converter;
    EXPECT_TRUE(converter.convert(path, radio)) << path.toStdString();
    EXPECT_EQ(radio.name(), path);
    if (radio.traces().size() != 1) {
        ADD_FAILURE() << "expected one trace, got " << radio.traces().size();
        return {};
    }
    EXPECT_EQ(radio.traces().front().name(), "Undefined");
    return pointsOf(radio.traces().front());
}

// Times are compared within 1e-12 because values such as 5/6 minute are not exact in binary.
// Counts are compared exactly.
void expectPoints(const Points& actual, const Points& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-12) << what << " point " << i;
        EXPECT_EQ(actual[i].second, expected[i].second) << what << " point " << i;
    }
}

TEST(CSVRadioConverter, ReadsTheFixturesOfEachSeparator)
{
    // Times are in minutes. In minutes_seconds.csv, 5/6 of a minute is 50 s.
    const struct {
        const char* file;
        Points points;
    } cases[] = {
        {"comma.csv", {{1.5, 200.f}, {2.0, 300.f}, {2.5, 250.f}}},
        {"tab.txt", {{1.5, 200.f}, {2.05, 400.f}, {2.5, 300.f}}},
        {"space.txt", {{1.5, 200.f}, {2.5, 250.f}}},
        {"minutes_seconds.csv", {{5.0 / 6.0, 50.f}, {2.05, 200.f}, {2.5, 100.f}}},
        {"text_time.csv", {{0.0, 10.f}, {1.0, 20.f}}},
    };
    for (const auto& c : cases)
        expectPoints(convertOk(fixture(c.file)), c.points, c.file);
}

// Writes each content to a new file in a temporary folder. The QFile closes when write returns, so
// its bytes are flushed before convert reads them.
class CSVRadioText : public testing::Test {
protected:
    QString write(const QByteArray& content)
    {
        // The counter gives radio1.csv, radio2.csv and so on, so every case in a test gets its own
        // file.
        const QString path = dir.filePath(QStringLiteral("radio%1.csv").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(CSVRadioText, ReadsTimesAndCounts)
{
    // Traced cases: in "tab before comma" the tab is chosen, so "1,5" is not a number and reads as
    // 0. "2:3" is 2 min 30 s, which is 2.5, and "2:03" is 2.05, so the points come out sorted by
    // time. For "infinite and overflowing", inf and 1e400 both read as 0, and the later count 4
    // replaces 2.
    const struct {
        const char* what;
        QByteArray content;
        Points points;
    } cases[] = {
        // The separator is the first of tab, comma, space held exactly once by the first line.
        {"comma beside a space", "1.5, 200\n2, 300\n", {{1.5, 200.f}, {2.0, 300.f}}},
        {"tab before comma", "1,5\t200\n2\t300\n", {{0.0, 200.f}, {2.0, 300.f}}},
        // minutes:seconds, a single seconds character being tens of seconds
        {"2:3 and 2:03", "2:3,1\n2:03,2\n", {{2.05, 2.f}, {2.5, 1.f}}},
        {"long minutes", "90:30,7\n", {{90.5, 7.f}}},
        // a time without ':' that is not a number reads as 0
        {"text time", "n/a,5\n", {{0.0, 5.f}}},
        // nor are "nan", "inf" and times beyond the range of a double; a NaN time would swallow every
        // later point
        {"not finite times", "nan,5\n1,6\n2,7\n", {{0.0, 5.f}, {1.0, 6.f}, {2.0, 7.f}}},
        {"infinite and overflowing times", "1,1\ninf,2\n3,3\n1e400,4\n", {{0.0, 4.f}, {1.0, 1.f}, {3.0, 3.f}}},
        // a repeated time keeps the last count
        {"repeated time", "1,5\n1.0,6\n", {{1.0, 6.f}}},
        // lines that do not split are skipped; extra columns are ignored
        {"unsplit lines", "1,5\n\nnote\n2,6,extra\n", {{1.0, 5.f}, {2.0, 6.f}}},
        {"windows line ends", "1,5\r\n2,6\r\n", {{1.0, 5.f}, {2.0, 6.f}}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "1.5,200\n",
         {{1.5, 200.f}}},
        {"no final line end", "1,5\n2,6", {{1.0, 5.f}, {2.0, 6.f}}},
        {"fractional count", "1,0.25\n", {{1.0, 0.25f}}},
    };
    for (const auto& c : cases)
        expectPoints(convertOk(write(c.content)), c.points, c.what);
}

// Every "detected" line is logged first, in file order, and the first row is worded differently.
// The "saving" lines follow with the converted times, so 2:3 becomes 2.5.
TEST_F(CSVRadioText, LogsEachDetectedRowThenEachSavedPoint)
{
    LogCapture capture;
    convertOk(write("1.5,200\n2:3,300\n"));
    EXPECT_EQ(capture.at(kelt::log::INFO),
              QStringList({"detected first time: '1.5' and count: '200'", "detected time: '2:3' and count: '300'",
                           "saving time: 1.5 and count: 200", "saving time: 2.5 and count: 300"}));
    EXPECT_TRUE(capture.problems().isEmpty()) << capture.problems().join('\n').toStdString();
}

// Every failure logs its reason as an error, returns false and appends no trace.
TEST_F(CSVRadioText, FailuresAreLoggedAndAppendNothing)
{
    // Traced reasons: a missing file, a first line with two commas, and an empty first line each
    // lead to "empty values" and then a processing error. "2:x" is reported as 'x0' because a
    // single seconds character is padded as tens. In "1:2:3", the split at the first colon leaves
    // "2:3" as the seconds.
    const QString missing = dir.filePath("missing.csv");
    const QString twoCommas = fixture("two_commas.csv");
    const QString titles = fixture("titles.csv");
    const QString empty = write("");
    const QString blankFirst = write("\n1,2\n");
    const QString badCount = write("1,2\n2,abc\n");
    const QString badMinutes = write("a:30,5\n");
    const QString badSeconds = write("2:x,5\n");
    const QString nestedColons = write("1:2:3,5\n");
    const QString emptyCount = write("1,\n");
    const QString nanCount = write("1,nan\n");
    const QString infiniteCount = write("1,-inf\n");
    const QString nanMinutes = write("nan:30,5\n");
    const QString infiniteSeconds = write("1:inf,5\n");
    const struct {
        QString path;
        QStringList problems;  // warnings and errors, in order
    } cases[] = {
        {missing,
         {QStringLiteral("Unable to open radio file: '%1'").arg(missing), "empty values",
          QStringLiteral("Unable to process CSV file: '%1'").arg(missing)}},
        {twoCommas,
         {"Unable to find column separator for line '1.5,200,3'", "empty values",
          QStringLiteral("Unable to process CSV file: '%1'").arg(twoCommas)}},
        {blankFirst,
         {"Unable to find column separator for line ''", "empty values",
          QStringLiteral("Unable to process CSV file: '%1'").arg(blankFirst)}},
        // a titles line is data: its time reads as 0 and its count fails
        {titles, {"Unable to convert count to number: 'Counts'"}},
        {badCount, {"Unable to convert count to number: 'abc'"}},
        {emptyCount, {"Unable to convert count to number: ''"}},
        {nanCount, {"Unable to convert count to number: 'nan'"}},
        {infiniteCount, {"Unable to convert count to number: '-inf'"}},
        {nanMinutes, {"Unable to convert minutes column to number: 'nan'"}},
        {infiniteSeconds, {"Unable to convert seconds column to number: 'inf'"}},
        {badMinutes, {"Unable to convert minutes column to number: 'a'"}},
        {badSeconds, {"Unable to convert seconds column to number: 'x0'"}},
        {nestedColons, {"Unable to convert seconds column to number: '2:3'"}},
        {empty, {QStringLiteral("Radio file is empty: '%1'").arg(empty)}},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        nolda::TraceAcquisition radio;
        CSVRadioConverter converter;
        EXPECT_FALSE(converter.convert(c.path, radio)) << c.path.toStdString();
        EXPECT_EQ(radio.name(), c.path);
        EXPECT_TRUE(radio.traces().empty()) << c.path.toStdString();
        EXPECT_EQ(capture.problems(), c.problems) << c.path.toStdString();
        // Reasons are errors; only "empty values" is a warning.
        for (const auto& entry : capture.entries) {
            // Only entries at warning level or above are checked, because the informational lines
            // are not problems.
            if (entry.level >= kelt::log::WARNING) {
                EXPECT_EQ(entry.level, entry.text == "empty values" ? kelt::log::WARNING : kelt::log::ERROR)
                    << entry.text.toStdString();
            }
        }
    }
}

// Convert adds its trace after the earlier ones and replaces the acquisition's name with the path.
TEST_F(CSVRadioText, AppendsToTracesAlreadyThere)
{
    nolda::TraceAcquisition radio(QStringLiteral("earlier"));
    radio.appendTrace(nolda::Trace(QStringLiteral("kept")));
    CSVRadioConverter converter;
    const QString path = write("1,2\n");
    ASSERT_TRUE(converter.convert(path, radio));
    EXPECT_EQ(radio.name(), path);
    ASSERT_EQ(radio.traces().size(), 2u);
    EXPECT_EQ(radio.traces().front().name(), "kept");
    EXPECT_EQ(radio.traces().back().name(), "Undefined");
}

}  // namespace
