// ventrel-doc as a new user meets it: wrong arguments, files that are not documents, an output that
// cannot be written, Ctrl-C. Every failure is status 1 with one line naming what is wrong, and nothing
// the user had is changed.
#include "doc_fixtures.h"
#include "document/document_test_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

using doctest::ventrelDoc;
using testsupport::ProcessResult;

// Printed on standard error after the reason, only for refused command lines.
const char* const tryHelp = "Try 'ventrel-doc -h' for more information.\n";

// One refused argument list together with the reason ventrel-doc must give for it.
struct CommandLineCase {
    QStringList args;
    QString error;  // the first line on standard error
};

class BadCommandLine : public testing::TestWithParam<CommandLineCase> {};

// Each case must exit with status 1 and print "ventrel-doc: " plus the reason, then tryHelp, on
// standard error, with nothing on standard output. For example, {"info"} gives "ventrel-doc: a
// document is needed after 'info'".
TEST_P(BadCommandLine, IsRefusedWithItsReason)
{
    const ProcessResult result = ventrelDoc(GetParam().args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "ventrel-doc: " + GetParam().error + "\n" + tryHelp);
    EXPECT_EQ(result.out, "");
}

// An option given to the wrong command is refused by naming the command it belongs to. The
// "--acquisition=0" case shows that the '=' form is parsed and that zero is refused as not
// positive.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    testing::Values(CommandLineCase{{}, "no command given"},
                    CommandLineCase{{"convert", "a.db"}, "unknown command 'convert' (commands: info, index, mzml)"},
                    CommandLineCase{{"info"}, "a document is needed after 'info'"},
                    CommandLineCase{{"mzml", "a.db"}, "a document and an output file are needed after 'mzml'"},
                    CommandLineCase{{"info", "a.db", "b.db"}, "unexpected argument 'b.db'"},
                    CommandLineCase{{"info", "--zlib", "a.db"}, "--zlib is an option of 'mzml'"},
                    CommandLineCase{{"index", "a.db", "--json"}, "--json is an option of 'info'"},
                    CommandLineCase{{"info", "--acquisition", "2", "a.db"}, "--acquisition is an option of 'mzml'"},
                    CommandLineCase{{"mzml", "a.db", "b.mzML", "--acquisition"},
                                    "--acquisition needs an acquisition id"},
                    CommandLineCase{{"mzml", "a.db", "b.mzML", "--acquisition=0"},
                                    "--acquisition needs a positive whole number (an id of the acquisitions "
                                    "table), not '0'"},
                    CommandLineCase{{"mzml", "a.db", "b.mzML", "--acquisition", "x1"},
                                    "--acquisition needs a positive whole number (an id of the acquisitions "
                                    "table), not 'x1'"},
                    CommandLineCase{{"info", "--bogus", "a.db"}, "unknown option '--bogus'"}));

TEST(CommandLine, HelpAndVersion)
{
    // "mzml -h" shows that help asked for after a command still prints the full usage, starting
    // with the info line.
    for (const QStringList& args : {QStringList{"-h"}, QStringList{"--help"}, QStringList{"mzml", "-h"}}) {
        const ProcessResult help = ventrelDoc(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: ventrel-doc info DOCUMENT [--json]\n")) << help.out.toStdString();
        EXPECT_EQ(help.err, "");
    }
    const ProcessResult version = ventrelDoc({"-V"});
    EXPECT_EQ(version.status, 0);
    // VENTREL_TEST_VERSION is joined to the literal at compile time, so the printed version must
    // match the one the test was built with.
    EXPECT_EQ(version.out, "ventrel-doc " VENTREL_TEST_VERSION "\n");
}

// Files that are not documents, for every command: the message names the file and what it is.
TEST(CommandLine, WhatIsNotADocumentIsNamed)
{
    QTemporaryDir folder;
    const QString text = folder.filePath("notes.db");
    testsupport::writeTextFile(text, "these are notes, not a database\n");
    const QString empty = folder.filePath("empty.db");
    testsupport::writeTextFile(empty, "");
    const QString otherDatabase = folder.filePath("other.db");
    documenttest::executeSql(otherDatabase, {"CREATE TABLE things(id INTEGER PRIMARY KEY)"});
    const QString missing = folder.filePath("missing.db");

    // The message is the path exactly as given, then the reason. For example, the missing file
    // gives "ventrel-doc: <folder>/missing.db: cannot open: No such file or directory".
    const std::vector<std::pair<QString, QString>> cases{
        {missing, ": cannot open: No such file or directory"},
        {folder.path(), ": is a folder, not an LC/MS document"},
        {empty, ": is empty, not an LC/MS document"},
        {text, ": is not an SQLite database (an LC/MS document is one)"},
        {otherDatabase, ": is not an LC/MS document (it has no table 'info')"},
    };
    // Every path goes through all three commands; mzml also gets an output path inside the same
    // folder.
    for (const auto& [path, reason] : cases)
        for (const QStringList& command : {QStringList{"info", path}, QStringList{"index", path},
                                           QStringList{"mzml", path, folder.filePath("o.mzML")}}) {
            const ProcessResult result = ventrelDoc(command);
            EXPECT_EQ(result.status, 1) << command.join(' ').toStdString();
            EXPECT_EQ(result.err, "ventrel-doc: " + path + reason + "\n") << command.join(' ').toStdString();
        }
    // After every attempt, the missing document must not have been created, no o.mzML may be left,
    // and the text file must be unchanged.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("o.mzML")));
    EXPECT_EQ(testsupport::readTextFile(text), "these are notes, not a database\n");
}

// The hash of the file's bytes, compared before and after the runs to show the document was not
// written to.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

// Only the files a test made itself: no temporary output left behind.
QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover dot-file counts. The list is sorted by name so it
    // can be compared with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(CommandLine, AnExportThatCannotBeWrittenChangesNothing)
{
    QTemporaryDir folder;
    // make writes <folder>/document.db, which is why the file lists below expect "document.db".
    const QString document = doctest::documentKind("CsvSpectra").make(folder.path());
    const QByteArray documentHash = fileHash(document);

    // The tool runs inside the folder, and the two names are spelled differently for the same
    // file. The tool must therefore compare the files themselves, not the strings, and it echoes
    // the output as typed.
    const ProcessResult overItself = ventrelDoc({"mzml", "document.db", "./document.db"}, folder.path());
    EXPECT_EQ(overItself.status, 1);
    EXPECT_EQ(overItself.err, "ventrel-doc: ./document.db: is the document itself; choose another output file\n");

    const QString noFolder = folder.filePath("missing/out.mzML");
    const ProcessResult intoMissingFolder = ventrelDoc({"mzml", document, noFolder});
    EXPECT_EQ(intoMissingFolder.status, 1);
    EXPECT_EQ(intoMissingFolder.err,
              "ventrel-doc: " + noFolder + ": cannot create the file: No such file or directory\n");

    const QString earlier = folder.filePath("earlier.mzML");
    testsupport::writeTextFile(earlier, "an earlier export\n");
    // No acquisition 7 exists, so the run fails, and the file already at the output path must keep
    // its content.
    const ProcessResult noSuchAcquisition = ventrelDoc({"mzml", document, earlier, "--acquisition", "7"});
    EXPECT_EQ(noSuchAcquisition.status, 1);
    EXPECT_EQ(testsupport::readTextFile(earlier), "an earlier export\n");

    EXPECT_EQ(fileHash(document), documentHash);
    // Only the two files remain after the three failures, so no partial or temporary output is
    // left.
    EXPECT_EQ(filesIn(folder.path()), QStringList({"document.db", "earlier.mzML"}));
}

TEST(CommandLine, AnOutputThatCannotBeWrittenIsAFailure)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("CsvSpectra").make(folder.path());
    QProcess process;
    // Every write to /dev/full fails, so this checks that a failed write to standard output gives
    // status 1 rather than 0.
    process.setStandardOutputFile("/dev/full");
    process.start(testsupport::toolPath("ventrel-doc"), {"info", document});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()), "ventrel-doc: cannot write to standard output\n");
}

// Runs ventrel-doc and sends it SIGINT once it has been working for a moment.
ProcessResult interrupted(const QStringList& args)
{
    QProcess process;
    process.start(testsupport::toolPath("ventrel-doc"), args);
    EXPECT_TRUE(process.waitForStarted());
    // The pause lets the run get into its work. The check below fails the test if the run had
    // already ended, since a signal then would test nothing.
    QThread::msleep(300);
    EXPECT_EQ(process.state(), QProcess::Running) << "finished before it could be interrupted";
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    EXPECT_TRUE(process.waitForFinished(60000));
    ProcessResult result;
    // A process ended by the signal itself has no exit code and is recorded as -1, which fails the
    // status 1 checks.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

TEST(CommandLine, CtrlCLeavesTheEarlierFilesAsTheyWere)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("CsvSpectra").make(folder.path());
    // Three million more points make both commands run for seconds.
    documenttest::executeSql(document,
                             {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) "
                              "INSERT INTO ms_specdata(scan_id, mz, signal) "
                              "SELECT 2 + i % 6, 100 + i * 0.0001, i % 1000 FROM n"});
    // The hash is taken after the inserts, so it stands for the enlarged document that both
    // interrupted runs must leave alone.
    const QByteArray documentHash = fileHash(document);
    const QString earlier = folder.filePath("earlier.mzML");
    testsupport::writeTextFile(earlier, "an earlier export\n");

    // The earlier export sits at the output path, so this shows an interrupted export leaves it as
    // it was.
    const ProcessResult exported = interrupted({"mzml", "--zlib", document, earlier});
    EXPECT_EQ(exported.status, 1);
    EXPECT_EQ(exported.err, "ventrel-doc: interrupted; no output was written\n");
    EXPECT_EQ(testsupport::readTextFile(earlier), "an earlier export\n");

    const ProcessResult indexed = interrupted({"index", document});
    EXPECT_EQ(indexed.status, 1);
    EXPECT_EQ(indexed.err, "ventrel-doc: interrupted; no index was added\n");
    // Counts indexes whose names start with idx_; 0 means none of the indexes begun before the
    // signal remains.
    EXPECT_EQ(testsupport::queryValue(document,
                                      "SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                      "AND name LIKE 'idx_%'"),
              "0");
    EXPECT_EQ(fileHash(document), documentHash);
    EXPECT_EQ(filesIn(folder.path()), QStringList({"document.db", "earlier.mzML"}));
}

}  // namespace
