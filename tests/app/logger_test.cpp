// The console Logger: thresholds and tags, quiet mode, the log file and the progress steps.
#include "app/logger.h"
#include "diag/log.h"
#include "diag/progress.h"
#include "recording_console.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Casts a plain int to the level type so tests can send values outside the named levels, such as
// -1, 7 and 9.
kelt::log::LEVEL level(int value)
{
    return static_cast<kelt::log::LEVEL>(value);
}

// A Logger attached to the registry for the duration of a test.
class LoggerTest : public testing::Test {
protected:
    // Attached on construction and shut down on destruction, so the fixture's logger hears only
    // messages sent during its own test.
    LoggerTest() { logger.attachToRegistry(); }
    ~LoggerTest() override { logger.shutdown(); }

    // A trailing newline leaves an empty last element after the split; dropping it makes the count
    // equal the lines written.
    QStringList fileLines(const QString& path) const
    {
        QStringList lines = testsupport::readTextFile(path).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    // The message part of a log-file line "[date] [source] tag message".
    static QRegularExpressionMatch parseFileLine(const QString& line)
    {
        // Captures the date, the bracketed source name, and the rest, which is the tag and
        // message.
        static const QRegularExpression form(R"(^\[(\w{3} \w{3} +\d{1,2} \d\d:\d\d:\d\d \d{4})\] \[([^\]]*)\] (.*)$)");
        return form.match(line);
    }

    RecordingConsole console;
    // console is declared first, so it is built before the logger that writes to it and destroyed
    // after it.
    Logger logger{nullptr, console};
    QTemporaryDir dir;
};

// Verbosity 1 shows levels 2 to 6, verbosity 2 adds INFO (level 1) and verbosity 3 adds DEBUG
// (level 0). Levels 2 and 3 share the WARNING tag, and levels 4 and 5 the ERROR tag. Each row uses
// its own console and logger, so its lines are counted alone.
TEST_F(LoggerTest, ConsoleThresholdsAndTagsByVerbosity)
{
    const struct {
        int verbosity;
        QStringList expected;
    } cases[] = {
        {1, {"[WARNING] m2", "[WARNING] m3", "[ERROR] m4", "[ERROR] m5", "[CRITICAL] m6"}},
        {2, {"[INFO] m1", "[WARNING] m2", "[WARNING] m3", "[ERROR] m4", "[ERROR] m5", "[CRITICAL] m6"}},
        {3, {"[DEBUG] m0", "[INFO] m1", "[WARNING] m2", "[WARNING] m3", "[ERROR] m4", "[ERROR] m5", "[CRITICAL] m6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verbosity);
        RecordingConsole local;
        Logger l(nullptr, local);
        l.attachToRegistry();
        l.setVerbosityLevel(c.verbosity);
        // Values outside 0..6 have no tag and never reach the console.
        for (int value : {-1, 0, 1, 2, 3, 4, 5, 6, 7})
            orvo::log(level(value), QStringLiteral("m%1").arg(value));
        // Shut down before reading so that this logger is detached before it is destroyed at the
        // end of the iteration.
        l.shutdown();
        EXPECT_EQ(local.outLines(), c.expected);
    }
}

// Any value below 1 becomes 1 and any value above 3 becomes 3, the integer extremes included.
TEST_F(LoggerTest, VerbosityIsClampedToOneToThree)
{
    const std::pair<int, int> cases[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {INT_MAX, 3}, {INT_MIN, 1}};
    for (const auto& c : cases) {
        logger.setVerbosityLevel(c.first);
        EXPECT_EQ(logger.verbosityLevel(), c.second) << c.first;
    }
}

// Delivery depends only on being attached: messages sent before attachToRegistry and after
// shutdown are lost.
TEST_F(LoggerTest, MessagesBeforeAttachingReachNobody)
{
    RecordingConsole local;
    Logger detached(nullptr, local);
    orvo::log(kelt::log::ERROR, "lost");
    EXPECT_TRUE(local.outLines().isEmpty());
    detached.attachToRegistry();
    orvo::log(kelt::log::ERROR, "seen");
    detached.shutdown();
    orvo::log(kelt::log::ERROR, "lost again");
    EXPECT_EQ(local.outLines(), QStringList{"[ERROR] seen"});
}

// The file holds exactly three lines: the logger's own opening entry under the source ORVO, the
// message, and the stop entry written by shutdown. Shutdown also ends file logging.
TEST_F(LoggerTest, FileStartsWithItsOwnEntryAndEndsWithStop)
{
    const QString path = dir.filePath("run.log");
    logger.startFileLogging(path);
    orvo::log(kelt::log::ERROR, "middle");
    logger.shutdown();
    EXPECT_FALSE(logger.isFileLogging());

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 3);
    const auto first = parseFileLine(lines[0]);
    ASSERT_TRUE(first.hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(first.captured(2), "ORVO");
    EXPECT_EQ(first.captured(3), "[INFO] Writing log to file '" + path + "'");
    EXPECT_EQ(parseFileLine(lines[1]).captured(3), "[ERROR] middle");
    EXPECT_EQ(parseFileLine(lines[2]).captured(3), "[INFO] Stop logging to file");
}

// Quiet mode silences the console entirely, even the progress call, while the file still gets
// every message.
TEST_F(LoggerTest, QuietModeWithFileKeepsConsoleSilentAndFileComplete)
{
    const QString path = dir.filePath("quiet.log");
    logger.setQuietMode(true);
    logger.setVerbosityLevel(3);
    logger.startFileLogging(path);
    for (int value : {0, 1, 3, 5, 6, 9})
        orvo::log(level(value), QStringLiteral("m%1").arg(value));
    logger.printProgressPos(1);
    logger.shutdown();

    EXPECT_TRUE(console.outLines().isEmpty());
    QStringList messages;
    for (const QString& line : fileLines(path))
        messages << parseFileLine(line).captured(3);
    // The file takes every level, debug included; a level without a tag leaves the tag empty.
    EXPECT_EQ(messages,
              (QStringList{"[INFO] Writing log to file '" + path + "'", "[DEBUG] m0", "[INFO] m1", "[WARNING] m3",
                           "[ERROR] m5", "[CRITICAL] m6", " m9", "[INFO] Stop logging to file"}));
}

// The .log suffix depends only on the last path component: the dot in the folder dir.d does not
// count, and run.txt keeps its name.
TEST_F(LoggerTest, LogSuffixIsAddedOnlyWhenTheFileNameHasNone)
{
    QDir(dir.path()).mkdir("dir.d");
    const struct {
        const char* given;
        const char* written;
    } cases[] = {{"run", "run.log"}, {"run.txt", "run.txt"}, {"dir.d/run", "dir.d/run.log"}};
    for (const auto& c : cases) {
        logger.startFileLogging(dir.filePath(c.given));
        // Stopping writes the stop entry and closes the file before the next case starts a new
        // one.
        logger.stopFileLogging();
        EXPECT_TRUE(QFile::exists(dir.filePath(c.written))) << c.given;
        EXPECT_TRUE(testsupport::readTextFile(dir.filePath(c.written)).contains("Stop logging to file"));
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("run.txt.log")));
    EXPECT_FALSE(QFile::exists(dir.filePath("dir.log")));
}

// Opening truncates, so only the opening and stop entries remain.
TEST_F(LoggerTest, ExistingFileIsOverwritten)
{
    const QString path = dir.filePath("old.log");
    testsupport::writeTextFile(path, "old line 1\nold line 2\nold line 3\nold line 4\n");
    logger.startFileLogging(path);
    logger.shutdown();
    const QString text = testsupport::readTextFile(path);
    EXPECT_FALSE(text.contains("old line"));
    EXPECT_EQ(fileLines(path).size(), 2);
}

TEST_F(LoggerTest, UnopenableFileWarnsAndConsoleGoesOn)
{
    // A missing folder makes opening fail. The warning names the path with .log already appended,
    // and an empty name warns with empty quotes.
    logger.startFileLogging(dir.filePath("missing/run"));
    logger.startFileLogging(QString());
    orvo::log(kelt::log::ERROR, "still here");
    // Neither failure leaves file logging on, and console output goes on.
    EXPECT_FALSE(logger.isFileLogging());
    EXPECT_EQ(
        console.outLines(),
        (QStringList{"[WARNING] Unable to access file '" + dir.filePath("missing/run.log") +
                         "', logging to file will be disabled...",
                     "[WARNING] Unable to access file '', logging to file will be disabled...", "[ERROR] still here"}));
}

// A log file that cannot be written (a full device here) is closed with a warning, so the user knows it
// is incomplete. A device is written as named: no stray "full.log" beside it.
TEST_F(LoggerTest, UnwritableFileIsClosedWithAWarning)
{
    // Writing to the full device fails at the first message. The warning carries the system's
    // error text, and the message still reaches the console.
    logger.startFileLogging("/dev/full");
    orvo::log(kelt::log::ERROR, "still here");
    EXPECT_FALSE(logger.isFileLogging());
    EXPECT_EQ(console.outLines(), (QStringList{"[WARNING] Unable to write to log file '/dev/full' (No space left on "
                                               "device), logging to file is stopped",
                                               "[ERROR] still here"}));
    EXPECT_FALSE(QFile::exists("/dev/full.log"));
}

// Starting a second file closes the first without a stop entry, so the first keeps just its
// opening line and the first message.
TEST_F(LoggerTest, SecondFileReplacesTheFirst)
{
    const QString first = dir.filePath("first.log");
    const QString second = dir.filePath("second.log");
    logger.startFileLogging(first);
    orvo::log(kelt::log::ERROR, "to first");
    logger.startFileLogging(second);
    orvo::log(kelt::log::ERROR, "to second");
    logger.shutdown();
    EXPECT_EQ(fileLines(first).size(), 2);
    EXPECT_FALSE(testsupport::readTextFile(first).contains("to second"));
    EXPECT_TRUE(testsupport::readTextFile(second).contains("to second"));
}

// A registered source id logs under its registered name, and an id never registered logs as
// UNREGISTERED. Non-ASCII text comes back unchanged. The five lines include the opening and stop
// entries.
TEST_F(LoggerTest, FileNamesTheSourceAndKeepsNonAsciiText)
{
    const QString path = dir.filePath("sources.log");
    logger.startFileLogging(path);
    const int32_t other = kelt::log::registerSource("LOGGER-TEST");
    kelt::log::dispatch(kelt::log::WARNING, "from elsewhere", other);
    kelt::log::dispatch(kelt::log::WARNING, "from nowhere", 987654);
    orvo::log(kelt::log::INFO, QStringLiteral("m/z \u00b5 r\u00e9sum\u00e9 \u4e2d"));
    logger.shutdown();
    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(parseFileLine(lines[1]).captured(2), "LOGGER-TEST");
    EXPECT_EQ(parseFileLine(lines[2]).captured(2), "UNREGISTERED");
    EXPECT_EQ(parseFileLine(lines[3]).captured(3), QStringLiteral("[INFO] m/z \u00b5 r\u00e9sum\u00e9 \u4e2d"));
}

// These connections carry the progress signals to the logger. At verbosity 2 an advance prints
// nothing; at 3 each advance prints "# STEP n total". The advance made at verbosity 2 still
// counts, so the eleven later ones print steps 2 to 12 of 250.
TEST_F(LoggerTest, ProgressStepsPrintAtVerbosityThreeOnly)
{
    orvo::Progress* progress = orvo::Progress::instance();
    QObject::connect(progress, &orvo::Progress::started, &logger, &Logger::printProgressStart);
    QObject::connect(progress, &orvo::Progress::progressChanged, &logger, &Logger::printProgressPos);
    const QString path = dir.filePath("steps.log");
    logger.startFileLogging(path);

    logger.setVerbosityLevel(2);
    orvo::Progress::start(250, "converting: x");
    orvo::Progress::advance();
    EXPECT_EQ(console.outLines().filter("# STEP").size(), 0);

    logger.setVerbosityLevel(3);
    for (int i = 1; i < 12; ++i)
        orvo::Progress::advance();
    const QStringList steps = console.outLines().filter("# STEP");
    ASSERT_EQ(steps.size(), 11);
    EXPECT_EQ(steps.first(), "# STEP 2 250");
    EXPECT_EQ(steps.last(), "# STEP 12 250");
    // Steps are console-only.
    logger.shutdown();
    EXPECT_FALSE(testsupport::readTextFile(path).contains("STEP"));
}

}  // namespace
