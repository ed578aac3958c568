/*
 * Builds multi-row INSERT statements on demand and binds the gathered rows into them. add keeps
 * values in rows_ until 64 are pending; write binds every pending row in order, steps once and
 * hands the last row id to `written`. statements_ is indexed by row count, so each size is
 * prepared only once per attached connection.
 */
#include "document/bulk_rows.h"

#include "document/sql_text.h"

#include <sqlite3.h>

namespace orvo {

BulkRows::BulkRows(const char* insertHead, std::size_t columns) : insertHead_(insertHead), columns_(columns) {}

void BulkRows::attach(sqlite3* db)
{
    finalize();
    db_ = db;
}

void BulkRows::finalize()
{
    for (NativeStatement& statement : statements_)
        statement.finalize();
    pending_ = 0;
}

sqlite3_stmt* BulkRows::statementFor(std::size_t rows)
{
    NativeStatement& statement = statements_[rows];
    if (statement.isPrepared())
        return statement.get();
    // With 3 columns and 2 rows this builds "INSERT INTO t(a, b, c) VALUES (?, ?, ?), (?, ?, ?)".
    QString row = QStringLiteral("(?");
    for (std::size_t c = 1; c < columns_; ++c)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QString text = QString::fromLatin1(insertHead_) + QStringLiteral(" VALUES ") + row;
    for (std::size_t r = 1; r < rows; ++r)
        text += QStringLiteral(", ") + row;
    if (!statement.prepare(db_, text)) {
        reportQueryError(statement.errorText(), statement.text());
        return nullptr;
    }
    return statement.get();
}

bool BulkRows::write()
{
    const std::size_t rows = pending_;
    // The pending count is cleared before the write, so rows that fail to be written are dropped
    // rather than written again.
    pending_ = 0;
    sqlite3_stmt* statement = statementFor(rows);
    if (statement == nullptr)
        return false;
    // Parameters are numbered from 1 across all rows, so row r, column c binds to parameter r *
    // columns + c + 1.
    int parameter = 1;
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns_; ++c, ++parameter) {
            const Value& value = rows_[r][c];
            if (value.integer)
                sqlite3_bind_int64(statement, parameter, value.whole);
            else
                sqlite3_bind_double(statement, parameter, value.real);
        }
    }
    if (sqlite3_step(statement) != SQLITE_DONE) {
        // The connection's message belongs to this step only until the reset below.
        const QString error = statements_[rows].errorText();
        sqlite3_reset(statement);
        reportQueryError(error, statements_[rows].text());
        return false;
    }
    sqlite3_reset(statement);
    // With no callback the write simply succeeds.
    return !written || written(sqlite3_last_insert_rowid(db_), rows);
}

}  // namespace orvo
