// Helpers of the document tests: fresh temporary documents, and a document built with a few raw SQL
// statements. What the code under test logs is captured with testsupport::LogCapture.
#pragma once

#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <QString>
#include <QStringList>

namespace documenttest {

// Runs raw statements on a document file with the sqlite3 library (independent of the code under test);
// throws on failure.
void executeSql(const QString& path, const QStringList& statements);

// While it lives, this process cannot grow any file past `bytes`: writes beyond fail as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long long savedLimit_;
    void (*savedHandler_)(int);
};

}  // namespace documenttest

namespace documenttest {

// Writes a document touching every table, through the writer's insert operations. `scale` (1, 2, ...)
// changes how many rows each table gets, so two such documents have different id ranges.
void writeFilledDocument(const QString& path, int scale);

// Every table of a document, in creation order.
const QStringList& documentTables();

}  // namespace documenttest
