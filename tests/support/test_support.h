// Shared helpers of the test suites: running the built program, reading documents back with SQL,
// locating fixtures and real acquisitions.
#pragma once

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
    int status = -1;  // exit status, or -1 when the program crashed or could not start
    QString out;      // standard output
    QString err;      // standard error
    QStringList outLines() const;
    QStringList errLines() const;
};

// Runs `program` with `args` in `workDir` (current directory when empty); gives up after 5 minutes.
ProcessResult runProgram(const QString& program, const QStringList& args, const QString& workDir = QString(),
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// The built ventrel executable, and the folder holding the built tools (ventrel-*).
QString ventrelBinary();
QString toolPath(const QString& toolName);

// Folders of the source tree.
QString sourceDir();
QString testDataDir();  // tests/data: fixtures, and real acquisitions with their vendor references

// Rows of a SELECT on an SQLite file, each row the column texts joined by '|' (NULL as "NULL").
// Uses the sqlite3 C library directly, so it is independent of the code under test.
QStringList queryRows(const QString& dbPath, const QString& sql);
// Runs an SQL script on an SQLite file (to damage a fixture on purpose); throws std::runtime_error with
// SQLite's message when it fails.
void execSql(const QString& dbPath, const QString& sql);
// The single value of a SELECT that gives one row and one column.
QString queryValue(const QString& dbPath, const QString& sql);

// Reads a whole text file.
QString readTextFile(const QString& path);
// Reads a whole file as it is on disk.
QByteArray readFileBytes(const QString& path);
// Writes a whole text file (UTF-8), creating the folder when needed.
void writeTextFile(const QString& path, const QString& text);

}  // namespace testsupport
