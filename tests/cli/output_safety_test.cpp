// What a user already has survives every way a run can end, with the real program: an append or a
// replacement stopped half-way by SIGKILL or Ctrl-C (SIGINT), a failure after the whole input was
// read, arguments that would write over an input, outputs that are no documents, and a second process
// writing the same document.
#include "conversion_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>

namespace {

using conversion::describe;
using conversion::ventrel;
using testsupport::queryValue;

QString csvSample()
{
    return testsupport::sourceDir() + "/samples/spectra.csv";
}

// Runs the integrity check through a read-write connection, as any SQLite program opening the
// document would: a hot journal left by a killed append is played back first.
QString integrityAfterOpening(const QString& path)
{
    sqlite3* db = nullptr;
    QString result = "cannot open";
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        else
            result = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return result;
}

// The acquisitions and the number of rows of the big tables.
QStringList documentRows(const QString& path)
{
    QStringList rows = testsupport::queryRows(path, "SELECT id, name FROM acquisitions ORDER BY id");
    for (const char* table : {"scan_groups", "scans", "msms_scandata", "ms_specdata", "scan_group_chunks"})
        rows << QString(table) + ": " + queryValue(path, QString("SELECT count(*) FROM %1").arg(table));
    return rows;
}

// Every file below `dir` with its bytes: what a refused run must leave exactly as it was.
std::map<QString, QByteArray> snapshot(const QString& dir)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(dir).relativeFilePath(path)] = QFileInfo(path).isFile() ? testsupport::readFileBytes(path) : "";
    }
    return files;
}

// The program running in the background, to be stopped by a signal at a moment the test chooses.
class BackgroundRun {
public:
    BackgroundRun(const QStringList& args, const QString& workDir)
    {
        process_.setProcessEnvironment(conversion::environment());
        process_.setWorkingDirectory(workDir);
        process_.start(testsupport::ventrelBinary(), args);
        process_.waitForStarted(30000);
    }
    ~BackgroundRun()
    {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process_.processId()), SIGCONT);
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Waits, polling, until `reached` holds while the program still runs. False when the program
    // ended first or nothing happened for a minute.
    bool waitUntil(const std::function<bool()>& reached)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 60000) {
            if (reached())
                return process_.state() == QProcess::Running;
            if (process_.state() != QProcess::Running || process_.waitForFinished(2))
                return false;
        }
        return false;
    }
    void signal(int signalNumber) { ::kill(static_cast<pid_t>(process_.processId()), signalNumber); }
    // The exit status, or -1 when a signal ended the program.
    int finish()
    {
        process_.waitForFinished(120000);
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QProcess process_;
};

qint64 sizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

QStringList temporaryFiles(const QString& dir)
{
    return QDir(dir).entryList({"*.partial"}, QDir::Files);
}

const char* signalName(int signalNumber)
{
    return signalNumber == SIGKILL ? "SIGKILL" : "SIGINT";
}

class OutputSafety : public testing::Test {
protected:
    // Generated once: a timsTOF acquisition that takes seconds to convert (so that a run can be stopped
    // while it writes) and a small one.
    static void SetUpTestSuite()
    {
        inputs = new QTemporaryDir;
        for (const char* size : {"medium", "small"})
            testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"),
                                    {"--size", size, inputs->filePath(QString(size) + ".d")});
    }
    static void TearDownTestSuite()
    {
        delete inputs;
        inputs = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QFileInfo::exists(largeInput() + "/analysis.tdf_bin"));
        ASSERT_TRUE(QFileInfo::exists(smallInput() + "/analysis.tdf_bin"));
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(ventrel({"-q", "-a", "-m", "DDS", csvSample(), "three.db"}, dir.path()).status, 0);
        ASSERT_EQ(queryValue(path("three.db"), "SELECT count(*) FROM acquisitions"), "3");
    }
    static QString largeInput() { return inputs->filePath("medium.d"); }
    static QString smallInput() { return inputs->filePath("small.d"); }
    QString path(const QString& name) const { return dir.filePath(name); }
    void copyThreeAcquisitionsTo(const QString& name)
    {
        QFile::remove(path(name));
        ASSERT_TRUE(QFile::copy(path("three.db"), path(name)));
    }

    static QTemporaryDir* inputs;
    QTemporaryDir dir;
};

QTemporaryDir* OutputSafety::inputs = nullptr;

// An append writes its rows into the document itself, under a rollback journal; stopped at any moment,
// the document is as it was before once it is opened again.
TEST_F(OutputSafety, AnAppendStoppedHalfWayLeavesTheDocumentAsItWas)
{
    for (int signalNumber : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(signalName(signalNumber));
        copyThreeAcquisitionsTo("app.db");
        const QByteArray before = testsupport::readFileBytes(path("app.db"));
        const QStringList rowsBefore = documentRows(path("app.db"));
        {
            BackgroundRun run({"-q", "-a", "-m", "DDS", largeInput(), "app.db"}, dir.path());
            // Stopped once pages of the append have reached the document file itself.
            ASSERT_TRUE(run.waitUntil([&] {
                return QFileInfo::exists(path("app.db-journal")) && sizeOf(path("app.db")) > before.size();
            })) << "the append ended before it could be stopped";
            run.signal(signalNumber);
            EXPECT_EQ(run.finish(), -1);
        }
        EXPECT_EQ(integrityAfterOpening(path("app.db")), "ok");
        EXPECT_EQ(documentRows(path("app.db")), rowsBefore);
        EXPECT_EQ(testsupport::readFileBytes(path("app.db")), before);
        EXPECT_FALSE(QFileInfo::exists(path("app.db-journal")));
    }
}

// A new document is written aside and renamed over the old one only when complete: stopped half-way,
// the old document stays byte for byte. Ctrl-C removes the unfinished file; after SIGKILL it may stay
// behind under its temporary name, and the next run is not confused by it.
TEST_F(OutputSafety, AReplacementStoppedHalfWayLeavesTheOldDocument)
{
    for (int signalNumber : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(signalName(signalNumber));
        copyThreeAcquisitionsTo("out.db");
        for (const QString& leftover : temporaryFiles(dir.path()))
            QFile::remove(path(leftover));
        const QByteArray before = testsupport::readFileBytes(path("out.db"));
        {
            BackgroundRun run({"-q", "-m", "DDS", largeInput(), "out.db"}, dir.path());
            ASSERT_TRUE(run.waitUntil([&] {
                const QStringList partial = temporaryFiles(dir.path());
                return partial.size() == 1 && sizeOf(path(partial[0])) > 2 * 1024 * 1024;
            })) << "the conversion ended before it could be stopped";
            run.signal(signalNumber);
            EXPECT_EQ(run.finish(), -1);
        }
        EXPECT_EQ(testsupport::readFileBytes(path("out.db")), before);
        if (signalNumber == SIGINT)
            EXPECT_EQ(temporaryFiles(dir.path()), QStringList());
        const auto next = ventrel({"-q", "-a", "-m", "DDS", csvSample(), "out.db"}, dir.path());
        EXPECT_EQ(next.status, 0) << describe(next);
        EXPECT_EQ(queryValue(path("out.db"), "SELECT count(*) FROM acquisitions"), "4");
    }
}

// A run whose new document grows past the file size limit (ulimit -f) is ended by SIGXFSZ like an
// interrupt: the unfinished file is removed and the old document stays.
TEST_F(OutputSafety, ARunEndedByTheFileSizeLimitLeavesNoTemporaryFile)
{
    copyThreeAcquisitionsTo("out.db");
    const QByteArray before = testsupport::readFileBytes(path("out.db"));
    const auto run = testsupport::runProgram("sh",
                                             {"-c", "ulimit -f 4096 && exec \"$0\" \"$@\"",
                                              testsupport::ventrelBinary(), "-q", "-m", "DDS", largeInput(), "out.db"},
                                             dir.path(), conversion::environment());
    EXPECT_EQ(run.status, -1) << run.err.toStdString();
    EXPECT_EQ(testsupport::readFileBytes(path("out.db")), before);
    EXPECT_EQ(temporaryFiles(dir.path()), QStringList());
}

// A directory with a BAF and a timsTOF acquisition gives one new document, written in two steps: stopped
// in the second, the old document stays and Ctrl-C leaves nothing of the unfinished one.
TEST_F(OutputSafety, ABafAndTimsTofPairStoppedInItsSecondHalfLeavesTheOldDocument)
{
    const QString run = path("pair.d");
    ASSERT_EQ(testsupport::runProgram("cp", {"-r", largeInput(), run}).status, 0);
    testsupport::writeTextFile(
        path("baf.json"), R"({"spectra": [{"id": 1, "rt": 60, "line": {"mz": [100, 200], "intensity": [10, 20]}}]})");
    ASSERT_EQ(testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), {"baf", path("baf.json"), run}).status,
              0);
    for (int signalNumber : {SIGKILL, SIGINT}) {
        SCOPED_TRACE(signalName(signalNumber));
        copyThreeAcquisitionsTo("out.db");
        for (const QString& leftover : QDir(dir.path()).entryList({"out.db.*"}, QDir::Files))
            QFile::remove(path(leftover));
        const QByteArray before = testsupport::readFileBytes(path("out.db"));
        {
            BackgroundRun background({"-q", "-m", "DDS", "pair.d", "out.db"}, dir.path());
            // The timsTOF half appends to the unfinished document under its own journal.
            ASSERT_TRUE(background.waitUntil([&] {
                return !QDir(dir.path()).entryList({"out.db.*.partial-journal"}, QDir::Files).isEmpty();
            })) << "the conversion ended before it could be stopped";
            background.signal(signalNumber);
            EXPECT_EQ(background.finish(), -1);
        }
        EXPECT_EQ(testsupport::readFileBytes(path("out.db")), before);
        if (signalNumber == SIGINT)
            EXPECT_EQ(QDir(dir.path()).entryList({"out.db.*"}, QDir::Files), QStringList());
    }
}

// A killed append leaves a hot journal beside the document. A new document written over it must not
// inherit that journal: SQLite would play it back into the new document at its next open.
TEST_F(OutputSafety, AJournalLeftByAKilledAppendIsNotPlayedIntoANewDocument)
{
    copyThreeAcquisitionsTo("app.db");
    const qint64 sizeBefore = sizeOf(path("app.db"));
    {
        BackgroundRun run({"-q", "-a", "-m", "DDS", largeInput(), "app.db"}, dir.path());
        ASSERT_TRUE(run.waitUntil(
            [&] { return QFileInfo::exists(path("app.db-journal")) && sizeOf(path("app.db")) > sizeBefore; }));
        run.signal(SIGKILL);
        run.finish();
    }
    ASSERT_TRUE(QFileInfo::exists(path("app.db-journal")));
    const auto run = ventrel({"-q", "-m", "DDS", csvSample(), "app.db"}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_FALSE(QFileInfo::exists(path("app.db-journal")));
    EXPECT_EQ(integrityAfterOpening(path("app.db")), "ok");
    EXPECT_EQ(queryValue(path("app.db"), "SELECT count(*) FROM acquisitions"), "1");
    EXPECT_EQ(queryValue(path("app.db"), "SELECT count(*) FROM scans"), "8");
}

// A run that fails after reading the whole input (here: no -m for a timsTOF acquisition) leaves the
// earlier output untouched, replaced or appended to.
TEST_F(OutputSafety, AFailureAfterReadingLeavesTheEarlierOutputUnchanged)
{
    copyThreeAcquisitionsTo("good.db");
    const std::map<QString, QByteArray> before = snapshot(dir.path());
    for (const QStringList& options : {QStringList{}, QStringList{"-a"}}) {
        const auto run = ventrel(options + QStringList{smallInput(), "good.db"}, dir.path());
        EXPECT_EQ(run.status, 2) << describe(run);
        EXPECT_TRUE(run.logged("[CRITICAL] ABORT(Unexpected acquisition mode)")) << describe(run);
        EXPECT_TRUE(snapshot(dir.path()) == before) << options.join(' ').toStdString();
    }
}

// A path after the output path is refused before anything is read or written.
TEST_F(OutputSafety, AnArgumentAfterTheOutputIsRefused)
{
    ASSERT_TRUE(QFile::copy(csvSample(), path("s1.csv")));
    ASSERT_TRUE(QFile::copy(csvSample(), path("s2.csv")));
    const std::map<QString, QByteArray> before = snapshot(dir.path());
    struct Case {
        QStringList args;
        const char* refused;
    };
    const Case cases[] = {
        {{"-m", "DDS", "s1.csv", "s2.csv", "all.db"}, "all.db"},
        {{"-m", "DDS", "s1.csv", "out.db", "-v", "3"}, "-v"},
    };
    for (const Case& c : cases) {
        const auto run = ventrel(c.args, dir.path());
        EXPECT_EQ(run.status, 1) << describe(run);
        EXPECT_TRUE(
            run.err.startsWith(QString("Unexpected argument after the output file: '%1'\nTry '").arg(c.refused)))
            << run.err.toStdString();
        EXPECT_TRUE(snapshot(dir.path()) == before) << c.args.join(' ').toStdString();
    }
}

// Neither the output nor the log file may be an input (under any name: a symbolic or a hard link) or
// lie inside an input directory; the log file may not be the output either. Nothing is read or written.
TEST_F(OutputSafety, OutputsOverOrInsideAnInputAreRefused)
{
    const QString run = path("run.d");
    ASSERT_EQ(testsupport::runProgram("cp", {"-r", smallInput(), run}).status, 0);
    ASSERT_TRUE(QFile::copy(csvSample(), path("in.csv")));
    testsupport::writeTextFile(path("trace.csv"), "1,10\n2,20\n");
    testsupport::writeTextFile(path("info.json"), R"({"keys_values": [{"key": "k", "values": ["v"]}]})");
    testsupport::writeTextFile(path("boxes.json"), R"({"PeaksBoundaries": []})");
    // Second names of the input: writing through one would destroy it as surely as through its own.
    ASSERT_EQ(::link(path("in.csv").toUtf8().constData(), path("in-linked.log").toUtf8().constData()), 0);
    ASSERT_EQ(::link(path("in.csv").toUtf8().constData(), path("in-linked.txt").toUtf8().constData()), 0);
    const std::map<QString, QByteArray> before = snapshot(dir.path());

    struct Case {
        QStringList args;
        const char* stream;  // "log" for an [ERROR] line of the conversion, "err" for a command-line error
        QString message;
    };
    const Case cases[] = {
        {{"-m", "DDS", "run.d", "run.d/analysis.tdf"},
         "log",
         "[ERROR] The output file 'run.d/analysis.tdf' lies inside the input directory 'run.d'; choose another "
         "output file"},
        {{"-m", "DDS", "run.d", "run.d/new.db"},
         "log",
         "[ERROR] The output file 'run.d/new.db' lies inside the input directory 'run.d'; choose another output "
         "file"},
        {{"-m", "DDS", "-i", "jsonfile:info.json", "in.csv", "info.json"},
         "log",
         "[ERROR] The output file 'info.json' is the input 'info.json' itself; choose another output file"},
        {{"-m", "DDS", "-l", "in.csv", "in.csv", "out.db"},
         "err",
         "The log file 'in.csv' is the input 'in.csv' itself; choose another log file"},
        {{"-m", "DDS", "-l", "run.d/run.log", "run.d", "out.db"},
         "err",
         "The log file 'run.d/run.log' lies inside the input directory 'run.d'; choose another log file"},
        {{"-m", "DDS", "-l", "run.d/analysis", "run.d", "out.db"},
         "err",
         "The log file 'run.d/analysis.log' lies inside the input directory 'run.d'; choose another log file"},
        {{"-m", "DDS", "-M", "trace.csv", "-l", "trace.csv", "run.d", "out.db"},
         "err",
         "The log file 'trace.csv' is the input 'trace.csv' itself; choose another log file"},
        {{"-m", "DDS", "-b", "boxes.json", "-l", "boxes.json", "in.csv", "out.db"},
         "err",
         "The log file 'boxes.json' is the input 'boxes.json' itself; choose another log file"},
        {{"-m", "DDS", "-l", "out.db", "in.csv", "out.db"},
         "err",
         "The log file 'out.db' is the output file too; choose another log file"},
        {{"-m", "DDS", "-l", "in-linked.log", "in.csv", "out.db"},
         "err",
         "The log file 'in-linked.log' is the input 'in.csv' itself; choose another log file"},
        {{"-m", "DDS", "-o", "TXT", "in.csv", "in-linked.txt"},
         "log",
         "[ERROR] The output file 'in-linked.txt' is the input 'in.csv' itself; choose another output file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const auto result = ventrel(c.args, dir.path());
        EXPECT_EQ(result.status, 1) << describe(result);
        if (QString(c.stream) == "log")
            EXPECT_EQ(result.problems(), QStringList({c.message}));
        else
            EXPECT_EQ(result.err.split('\n').value(0), c.message) << result.err.toStdString();
        EXPECT_TRUE(snapshot(dir.path()) == before);
    }
}

// An existing output that is no document (a text file, a FIFO, a directory) is refused before the
// input is read; a symbolic link is followed and the file it leads to is replaced, not the link.
TEST_F(OutputSafety, OnlyDocumentsAndEmptyFilesAreReplaced)
{
    testsupport::writeTextFile(path("notes.db"), "my notes, not a database\n");
    ASSERT_EQ(::mkfifo(path("pipe.db").toUtf8().constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.db"));
    const std::map<QString, QByteArray> before = snapshot(dir.path());
    struct Case {
        const char* output;
        QString message;
    };
    const Case cases[] = {
        {"notes.db",
         "[ERROR] The output file 'notes.db' exists and is not an SQLite database; it is not replaced (remove it or "
         "choose another output file)"},
        {"pipe.db",
         "[ERROR] The output path 'pipe.db' is a device, FIFO or socket, not a regular file; choose "
         "another output file"},
        {"folder.db", "[ERROR] The output path 'folder.db' is a directory; choose another output file"},
        {"missing/out.db", "[ERROR] The output directory '" + path("missing") + "' does not exist"},
    };
    for (const Case& c : cases) {
        for (const QStringList& append : {QStringList{}, QStringList{"-a"}}) {
            SCOPED_TRACE(c.output + (" " + append.join(' ')).toStdString());
            const auto run = ventrel(append + QStringList{"-m", "DDS", csvSample(), c.output}, dir.path());
            EXPECT_EQ(run.status, 1) << describe(run);
            EXPECT_EQ(run.problems(), QStringList({c.message}));
            EXPECT_TRUE(snapshot(dir.path()) == before);
        }
    }
    // A merge writes a document too.
    const auto merge = ventrel({"SQLITE_MERGE", "three.db", "three.db", "notes.db"}, dir.path());
    EXPECT_EQ(merge.status, 1) << describe(merge);
    EXPECT_EQ(merge.problems(), QStringList({cases[0].message}));
    EXPECT_TRUE(snapshot(dir.path()) == before);
    // The text dump keeps its own rule: it replaces whatever file it is given.
    EXPECT_EQ(ventrel({"-o", "TXT", "-m", "DDS", csvSample(), "notes.db"}, dir.path()).status, 0);

    ASSERT_TRUE(QFile::link("three.db", path("link.db")));
    const auto run = ventrel({"-q", "-m", "DDS", csvSample(), "link.db"}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(QFileInfo(path("link.db")).symLinkTarget(), path("three.db"));
    EXPECT_EQ(queryValue(path("three.db"), "SELECT count(*) FROM acquisitions"), "1");
}

// While one process appends to a document, a second append or a replacement of that document fails
// with the in-use message and changes nothing; the first append completes.
TEST_F(OutputSafety, ASecondWriterOfADocumentInUseIsTurnedAway)
{
    copyThreeAcquisitionsTo("app.db");
    BackgroundRun first({"-q", "-a", "-m", "DDS", largeInput(), "app.db"}, dir.path());
    ASSERT_TRUE(first.waitUntil([&] { return QFileInfo::exists(path("app.db-journal")); }));
    // Held still while it holds the document, so that the others meet the lock whatever the machine's load.
    first.signal(SIGSTOP);
    const QString inUse =
        "[CRITICAL] Couldn't bootstrap document database: The document 'app.db' is in use by "
        "another process; try again when that process has finished";
    for (const QStringList& append : {QStringList{"-a"}, QStringList{}}) {
        SCOPED_TRACE(append.isEmpty() ? "replacing" : "appending");
        const auto second = ventrel(append + QStringList{"-m", "DDS", csvSample(), "app.db"}, dir.path());
        EXPECT_EQ(second.status, 1) << describe(second);
        EXPECT_TRUE(second.logged(inUse) || second.logged("[ERROR] " + inUse.mid(inUse.indexOf("The document"))))
            << describe(second);
    }
    first.signal(SIGCONT);
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(integrityAfterOpening(path("app.db")), "ok");
    EXPECT_EQ(testsupport::queryRows(path("app.db"), "SELECT id, name FROM acquisitions ORDER BY id"),
              QStringList({"1|" + csvSample(), "2|" + csvSample(), "3|" + csvSample(), "4|" + largeInput()}));
    EXPECT_EQ(temporaryFiles(dir.path()), QStringList());
}

// A reader that keeps its read transaction open past the wait lets no append commit: the append
// fails with the in-use message and the document stays as it was.
TEST_F(OutputSafety, AnAppendThatCannotCommitForAReaderSaysTheDocumentIsInUse)
{
    copyThreeAcquisitionsTo("app.db");
    const QByteArray before = testsupport::readFileBytes(path("app.db"));
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path("app.db").toUtf8().constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM scans", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto run = ventrel({"-a", "-m", "DDS", csvSample(), "app.db"}, dir.path());
    sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(reader);
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_TRUE(
        run.logged("[ERROR] The document 'app.db' is in use by another process; try again when that "
                   "process has finished"))
        << describe(run);
    EXPECT_EQ(testsupport::readFileBytes(path("app.db")), before);
    EXPECT_FALSE(QFileInfo::exists(path("app.db-journal")));
}

}  // namespace
