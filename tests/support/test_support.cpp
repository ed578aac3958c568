/*
 * Implements the shared test helpers: running a built program and collecting its exit code and
 * UTF-8 output, locating build and source folders from compile-time definitions, reading and
 * changing SQLite files through the sqlite3 C library, and reading and writing whole files.
 * Failures to open or run something are thrown as std::runtime_error carrying the path or SQL.
 * runProgram is the exception: it reports failure through a status of -1.
 */
#include "test_support.h"

#include <sqlite3.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <stdexcept>

namespace testsupport {

QStringList ProcessResult::outLines() const
{
    // A trailing newline leaves an empty last element, which is dropped: "a\nb\n" gives two lines,
    // and empty output gives none.
    QStringList lines = out.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList ProcessResult::errLines() const
{
    // The same trimming as outLines, for standard error.
    QStringList lines = err.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ProcessResult runProgram(const QString& program, const QStringList& args, const QString& workDir,
                         const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, args);
    ProcessResult result;
    // A program that does not start within 30 seconds gives the default result: status -1 and
    // empty output.
    if (!process.waitForStarted(30000))
        return result;
    // Closing standard input gives the program end-of-file, so one that reads stdin ends instead
    // of waiting for the timeout.
    process.closeWriteChannel();
    // After 5 minutes the program is killed and reaped, so it does not outlive the test; its
    // output is not kept.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    // A crash keeps the output but leaves status at -1.
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    return result;
}

QString ventrelBinary()
{
    return QStringLiteral(VENTREL_BINARY);
}

QString toolPath(const QString& toolName)
{
    return QStringLiteral(VENTREL_TOOLS_DIR) + "/" + toolName;
}

QString sourceDir()
{
    return QStringLiteral(VENTREL_SOURCE_DIR);
}

QString testDataDir()
{
    return QStringLiteral(VENTREL_TEST_DATA_DIR);
}

QStringList queryRows(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    // Opened read-only, so a query cannot change the file under test.
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // The handle is closed even when opening fails, as SQLite may still have allocated it.
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + dbPath.toStdString());
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error("bad query '" + sql.toStdString() + "': " + message);
    }
    QStringList rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            // Columns are fetched as text, so numbers appear in SQLite's text form; NULL is
            // spelled out so it differs from an empty string.
            if (sqlite3_column_type(stmt, c) == SQLITE_NULL)
                columns << QStringLiteral("NULL");
            else
                columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        }
        rows << columns.join('|');
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

void execSql(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    // Opened read-write; sqlite3_open creates the file when it does not exist.
    if (sqlite3_open(dbPath.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + dbPath.toStdString());
    }
    char* error = nullptr;
    const int result = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the database is closed before
    // anything is thrown.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (result != SQLITE_OK)
        throw std::runtime_error("cannot run '" + sql.toStdString() + "': " + message);
}

QString queryValue(const QString& dbPath, const QString& sql)
{
    const QStringList rows = queryRows(dbPath, sql);
    // Only the row count is checked; a row with several columns comes back as their '|'-joined
    // text.
    if (rows.size() != 1)
        throw std::runtime_error("expected one row from '" + sql.toStdString() + "', got " +
                                 std::to_string(rows.size()));
    return rows.first();
}

QString readTextFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeTextFile(const QString& path, const QString& text)
{
    // The parent folder is created first, so a path inside a fresh folder can be written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    file.write(text.toUtf8());
}

}  // namespace testsupport
