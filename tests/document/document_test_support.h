// Helpers of the document tests: a captured log, fresh temporary documents, and a document built
// with a few raw SQL statements.
#pragma once

#include "diag/log_registry.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>
#include <utility>
#include <vector>

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out)
{
    *out << "{\n";
    for (const QString& text : texts)
        *out << "  \"" << text.toStdString() << "\"\n";
    *out << "}";
}

namespace documenttest {

// Records every message dispatched through the log registry while it lives.
class LogCapture : public kelt::log {
public:
    LogCapture() { kelt::log::attach(this); }
    void notify(LEVEL level, const std::string& message, int32_t) override
    {
        entries.emplace_back(level, QString::fromStdString(message));
    }
    // The messages logged at `level`, in order.
    QStringList at(LEVEL level) const
    {
        QStringList messages;
        for (const auto& [entryLevel, message] : entries)
            if (entryLevel == level)
                messages << message;
        return messages;
    }
    QStringList all() const
    {
        QStringList messages;
        for (const auto& entry : entries)
            messages << entry.second;
        return messages;
    }
    std::vector<std::pair<LEVEL, QString>> entries;
};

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
