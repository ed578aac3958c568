// The built program end to end: what it prints on each stream, its exit status and its log file.
#include "conversion_support.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using testsupport::runProgram;
using testsupport::ventrelBinary;

// A version line whose build date has the form of the C __DATE__ macro, "Mmm dd yyyy". A day below
// 10 is padded with a space, hence [ 123]\d.
const QRegularExpression kVersionLine(R"(^ventrel  2\.3\.49 - Build date: [A-Z][a-z]{2} [ 123]\d \d{4}$)");

// The second stderr line after a usage error; it names the binary by the path it was run with.
QString tryLine()
{
    return "Try '" + ventrelBinary() + " -h' for more information.";
}

// Splits a file into lines and drops the empty element left by a final newline, so "a\nb\n" gives
// ["a", "b"].
QStringList fileLines(const QString& path)
{
    QStringList lines = testsupport::readTextFile(path).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// "[date] [source] tag message" -> "source|tag message"
QString withoutDate(const QString& line)
{
    // Captures the second bracket (the source) and the rest of the line. A line not in this form
    // is kept, prefixed with "unparsed: ", so a comparison failure shows it.
    static const QRegularExpression form(R"(^\[[^\]]+\] \[([^\]]*)\] (.*)$)");
    const auto match = form.match(line);
    return match.hasMatch() ? match.captured(1) + "|" + match.captured(2) : "unparsed: " + line;
}

// With no arguments the program still prints its version line and echoes the command line before
// reporting the missing input on stderr.
TEST(EntryPoint, NoArgumentPrintsVersionEchoAndTheMissingInput)
{
    const auto r = runProgram(ventrelBinary(), {});
    EXPECT_EQ(r.status, 1);
    const QStringList out = r.outLines();
    ASSERT_EQ(out.size(), 2);
    EXPECT_TRUE(kVersionLine.match(out[0]).hasMatch()) << out[0].toStdString();
    // The echo line is just the binary, since there are no quoted arguments to follow it.
    EXPECT_EQ(out[1], ventrelBinary());
    EXPECT_EQ(r.errLines(), (QStringList{"Missing input file argument", tryLine()}));
}

TEST(EntryPoint, VersionOption)
{
    const auto r = runProgram(ventrelBinary(), {"-V"});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.outLines().size(), 1);
    EXPECT_TRUE(kVersionLine.match(r.outLines()[0]).hasMatch()) << r.out.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
}

// The usage text is compared line by line. The build date is taken from the first line, so the
// test does not depend on when the binary was built.
TEST(EntryPoint, HelpPrintsTheUsageText)
{
    const auto r = runProgram(ventrelBinary(), {"-h"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.isEmpty());
    const QStringList out = r.outLines();
    ASSERT_GE(out.size(), 1);
    ASSERT_TRUE(kVersionLine.match(out[0]).hasMatch()) << out[0].toStdString();
    // 12 is the length of "Build date: ", so buildDate is everything after that label.
    const QString buildDate = out[0].mid(out[0].indexOf("Build date: ") + 12);
    const QStringList expected{
        out[0],
        "",
        "ventrel - Build date: " + buildDate,
        "Copyright (c) ventrel developers. All rights reserved.",
        "",
        "Usage:",
        "\t" + ventrelBinary() + " [options] INPUT_FILE [OUTPUT_FILE]",
        "",
        "Options:",
        "\t-o: output file format - may be set to [TXT|SQLITE], default is SQLITE",
        "\t-a: append - do not overwrite the output file if it exists",
        "\t-u: uv - activate UV scans conversion",
        "\t-m <mode>: set the expected acquisition mode [MSMS|DDS|MSE|MRM|LIST_SAMPLE]",
        "\t-s <solution>: set the solution type [BLANK|SAMPLE]",
        "\t-d <device>: set the mass spectrometer device [\"Waters Q-TOF\"|\"Thermo Ion-Trap\"|\"Thermo Orbitrap\"|"
        "\"ABSciex Triple-TOF\"|\"Bruker Q-TOF\"|\"Waters Triple-Quad\"]",
        "\t-t <time>: set the acquisition time",
        "\t-f <threshold>: set the signal filtering threshold, type AUTO for automatic, FORCE:<value> to force "
        "threshold to a value even if there are some hard-coded filters (e.g. agilent),FUNC:<values> to set a "
        "threshold per functions on waters MSE files (e.g. FUNC:5000,300 for function 1 (5000) and function 2 (300))",
        "\t-r <ratio>: set the desired UV/MS scan number ratio, default is none (valid only for Waters and Thermo Raw "
        "files)",
        "\t-R <ratio>: set the desired number of scans per min, type AUTO for automatic, default is none",
        "\t-M <filename>: set radio measurement file, default is none, file name may be replaced by a number (e.g. "
        "0,1,2,...) to specify an analogic channel inside the MS acquisition file",
        "\t-L <lock-mass>: set lock mass value, default is LeuKet: 556.2771 ",
        "\t-P <polarity filter>: set the charge to filter, POS keyword to keep positive ionization only, NEG keyword "
        "to keep negative ionization only, default is do not filter",
        "\t-q: quiet - suppress output on console, does not affect log to file",
        "\t-v <verbosity level>: set verbosity level, 1 to 3 (default is 1)",
        "\t-l <log_file>: write logs to file",
        "\t-h: print this screen",
        "\t-p: output profile instead of centroided spectra (valid only for ABSciex files)",
        "\t-F: List the functions positions. Keywords are le, he and lm for low-energy, high energy and lm for lock "
        "mass. e.g. le:2,he:1,lm:3 means that that function 2 is the low energy one instead of 1, and function 1 is "
        "the high energy one instead of 2",
        "\t-i: Add custom information into info table (e.g. -i key1:value1|key2:value2|...)",
        "\t-U: Acces unifi server instead of disk file (e.g. -U token:YYY|id:XXX)",
        "\t-b: bounding box file",
        "",
    };
    EXPECT_EQ(out, expected);
    // The usage text ends with an empty line: the output ends with two line ends.
    EXPECT_TRUE(r.out.endsWith("\n\n"));
}

// An unknown option ends the run with status 1 before the input is looked at, although an input is
// given.
TEST(EntryPoint, UnknownOptionIsAnErrorEvenWithAnInput)
{
    const auto r = runProgram(ventrelBinary(), {"-x", "sample.xyz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errLines(), (QStringList{"Unrecognized option: x", tryLine()}));
    const QStringList out = r.outLines();
    // Four lines: the version, the echo with each argument quoted, and one "arg N" line per
    // argument.
    ASSERT_EQ(out.size(), 4);
    EXPECT_EQ(out.mid(1),
              (QStringList{ventrelBinary() + " \"-x\" \"sample.xyz\"", "arg 1: '-x'", "arg 2: 'sample.xyz'"}));
}

TEST(EntryPoint, VerboseRunWithLogFile)
{
    QTemporaryDir dir;
    const QString given = dir.filePath("run");
    // The program appends ".log" to the name given with -l; the tests check that file, not the
    // given name.
    const QString written = given + ".log";
    const auto r = runProgram(ventrelBinary(), {"-v", "3", "-l", given, "sample.xyz", "out.db"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QStringList out = r.outLines();
    // 15 lines: the log file's own message, the version, the echo, six argument lines, and six
    // report and error lines.
    ASSERT_EQ(out.size(), 15);
    // -v 3 came before -l, so the file's own message shows, before the version line: the file was
    // opened while the options were parsed.
    EXPECT_EQ(out[0], "[INFO] Writing log to file '" + written + "'");
    EXPECT_TRUE(kVersionLine.match(out[1]).hasMatch()) << out[1].toStdString();
    EXPECT_EQ(out.mid(2, 7),
              (QStringList{ventrelBinary() + " \"-v\" \"3\" \"-l\" \"" + given + "\" \"sample.xyz\" \"out.db\"",
                           "arg 1: '-v'", "arg 2: '3'", "arg 3: '-l'", "arg 4: '" + given + "'", "arg 5: 'sample.xyz'",
                           "arg 6: 'out.db'"}));
    // The start-up report shows because verbosity 3 admits INFO lines; the unknown extension comes
    // last before logging stops.
    EXPECT_EQ(out.mid(9),
              (QStringList{"[INFO] Input file: sample.xyz", "[INFO] Output file: out.db", "[INFO] Log file: " + given,
                           "[INFO] Verbosity level: 3", "[ERROR] Unknown file-format extension for file: sample.xyz",
                           "[INFO] Stop logging to file"}));

    // Dates are stripped so that the lines compare exactly. Every logged line carries the same
    // bracketed source.
    QStringList file;
    for (const QString& line : fileLines(written))
        file << withoutDate(line);
    // The file holds only logged messages: the version, echo and argument lines reach the console
    // but not the file.
    EXPECT_EQ(file, (QStringList{"ORVO|[INFO] Writing log to file '" + written + "'",
                                 "ORVO|[INFO] Input file: sample.xyz", "ORVO|[INFO] Output file: out.db",
                                 "ORVO|[INFO] Log file: " + given, "ORVO|[INFO] Verbosity level: 3",
                                 "ORVO|[ERROR] Unknown file-format extension for file: sample.xyz",
                                 "ORVO|[INFO] Stop logging to file"}));
}

TEST(EntryPoint, OptionsActOnTheLoggerInCommandLineOrder)
{
    // -l before -v 3: the file's own message is judged at verbosity 1 and stays off the console.
    QTemporaryDir dir;
    // Here -l precedes -v, the reverse of the previous test, so the file's opening message is
    // judged before verbosity is raised.
    const auto r = runProgram(ventrelBinary(), {"-l", dir.filePath("a.log"), "-v", "3", "sample.xyz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.out.contains("Writing log to file"));
    EXPECT_TRUE(r.out.contains("[INFO] Stop logging to file"));
    // The message is absent from the console, yet the file has it, so the file itself was written
    // regardless of the console's verbosity.
    EXPECT_TRUE(testsupport::readTextFile(dir.filePath("a.log")).contains("Writing log to file"));
}

TEST(EntryPoint, QuietRunPrintsOnlyVersionAndEchoButLogsErrorsToTheFile)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("quiet.txt");
    const auto r = runProgram(ventrelBinary(), {"-q", "-v", "3", "-l", log, "sample.xyz"});
    EXPECT_EQ(r.status, 1);
    const QStringList out = r.outLines();
    // Only the version, the echo and six argument lines: in quiet mode no logged message reaches
    // the console.
    ASSERT_EQ(out.size(), 2 + 6);
    EXPECT_EQ(out[1], ventrelBinary() + " \"-q\" \"-v\" \"3\" \"-l\" \"" + log + "\" \"sample.xyz\"");
    // The start-up report is left out in quiet mode, from the file too.
    QStringList file;
    // The file keeps its opening message, the error and the closing line, but has no start-up
    // report, unlike the -v 3 run without -q.
    for (const QString& line : fileLines(log))
        file << withoutDate(line);
    EXPECT_EQ(file, (QStringList{"ORVO|[INFO] Writing log to file '" + log + "'",
                                 "ORVO|[ERROR] Unknown file-format extension for file: sample.xyz",
                                 "ORVO|[INFO] Stop logging to file"}));
}

// With no output path the run is an inquiry. An unknown extension still fails with status 1, and
// the message goes to stdout, not stderr.
TEST(EntryPoint, InquiryOfAnUnknownFormat)
{
    const auto r = runProgram(ventrelBinary(), {"sample.xyz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.isEmpty());
    ASSERT_GE(r.outLines().size(), 1);
    EXPECT_EQ(r.outLines().last(), "[ERROR] Unknown file-format extension for file: sample.xyz");
}

TEST(EntryPoint, UnopenableLogFileWarnsAndTheRunGoesOn)
{
    QTemporaryDir dir;
    // The parent directories do not exist, so the log file cannot be opened.
    const QString given = dir.filePath("no/such/dir/run");
    const auto r = runProgram(ventrelBinary(), {"-l", given, "sample.xyz"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        r.out.contains("[WARNING] Unable to access file '" + given + ".log', logging to file will be disabled...\n"));
    EXPECT_TRUE(r.out.contains("[ERROR] Unknown file-format extension for file: sample.xyz"));
    // Something is also written to stderr; only its "--> " prefix is pinned.
    EXPECT_TRUE(r.err.startsWith("--> ")) << r.err.toStdString();
}

TEST(EntryPoint, MergeReportListsTheDocuments)
{
    QTemporaryDir dir;
    // Verbosity 2 is enough to show the input and output lines of a merge.
    const auto r = runProgram(ventrelBinary(), {"-v", "2", "SQLITE_MERGE", "a.db", "b.db", "merged.db"}, dir.path());
    EXPECT_TRUE(r.out.contains("\n[INFO] Input file(s): a.db, b.db\n[INFO] Output file: merged.db\n"))
        << r.out.toStdString();
    // Only a non-zero status is required, as neither input exists.
    EXPECT_NE(r.status, 0);  // the documents do not exist
}

// An environment whose locale writes numbers with a decimal comma (German, compiled into `dir` when the
// system has the locale sources); empty when none can be had here.
QStringList decimalCommaLocale(const QTemporaryDir& dir)
{
    // Its exit status is ignored: the probe below decides whether the locale can be used.
    QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
    const QStringList locale{"LOCPATH=" + dir.path(), "LC_ALL=de_DE.UTF-8"};
    // LOCPATH points the C library at the locale compiled into the directory. The probe prints the
    // decimal point, and only a comma makes the environment worth testing.
    const auto probe = testsupport::runProgram("locale", {"decimal_point"}, QString(), conversion::environment(locale));
    return probe.out.trimmed() == "," ? locale : QStringList();
}

TEST(EntryPoint, NumbersInInputFilesReadTheSameWhateverTheUserLocale)
{
    QTemporaryDir dir;
    const QStringList german = decimalCommaLocale(dir);
    // Skips rather than fails, since the system may lack the locale sources or the localedef tool.
    if (german.isEmpty())
        GTEST_SKIP() << "no locale with a decimal comma available";
    // Without calibration tables the timsTOF reader takes the m/z and 1/K0 ranges from texts such as
    // "1.600000" in the acquisition's metadata, read with the C library.
    const QString input = dir.filePath("uncalibrated.d");
    // Without calibration tables, the reader must parse decimal numbers from metadata texts, which
    // is where a decimal comma could change the result.
    ASSERT_EQ(testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"),
                                      {"--size", "small", "--cycles", "2", "--no-calibration-tables", input})
                  .status,
              0);
    // Index 0 is the C locale and index 1 the decimal-comma locale; each gets its own output
    // document.
    QStringList tables[2];
    const QStringList environments[2] = {{"LC_ALL=C"}, german};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(environments[i].join(' ').toStdString());
        const QString document = dir.filePath(QString("out%1.db").arg(i));
        const auto run = conversion::ventrel({"-m", "DDS", input, document}, dir.path(), environments[i]);
        ASSERT_EQ(run.status, 0) << conversion::describe(run);
        // Chunks, scans, MS/MS data and a summary of the points are concatenated in a fixed order,
        // so one comparison covers them all.
        tables[i] = testsupport::queryRows(document, "SELECT * FROM scan_group_chunks ORDER BY id") +
                    testsupport::queryRows(document, "SELECT * FROM scans ORDER BY id") +
                    testsupport::queryRows(document, "SELECT * FROM msms_scandata ORDER BY scan_id") +
                    testsupport::queryRows(document, "SELECT count(*), sum(mz), sum(signal) FROM ms_specdata");
    }
    // Guards against two runs that both produce almost nothing and so compare equal trivially.
    ASSERT_GT(tables[0].size(), 100);
    EXPECT_EQ(tables[1], tables[0]);
}

}  // namespace
