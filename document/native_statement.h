// A prepared SQLite statement on the native connection behind a Qt "QSQLITE" connection.
//
// Bulk rows (spectrum points, UV points, trace points, chunk entries, merged rows) bypass Qt's
// query API: one prepared statement is bound, stepped and reset per row on the same connection,
// and thus inside the same transaction, that the Qt driver opened. Callers use the sqlite3 C
// functions on `get()`; this header keeps sqlite3.h out of everybody else's includes.
#pragma once

#include <QString>
#include <QtGlobal>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

namespace orvo {

// The sqlite3 connection of an open "QSQLITE" connection, or null for any other.
sqlite3* nativeHandle(const QSqlDatabase& database);

class NativeStatement {
public:
    NativeStatement() = default;
    ~NativeStatement();
    NativeStatement(NativeStatement&& other) noexcept;
    NativeStatement& operator=(NativeStatement&& other) noexcept;
    Q_DISABLE_COPY(NativeStatement)

    // Compiles `sql` on `db` (replacing any statement held). On failure nothing is held and
    // errorText() tells why.
    bool prepare(sqlite3* db, const QString& sql);
    // Finalizes the statement; required before the connection is closed.
    void finalize();

    bool isPrepared() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }
    sqlite3* connection() const { return db_; }
    const QString& text() const { return text_; }
    // The connection's last error message.
    QString errorText() const;

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    QString text_;
};

}  // namespace orvo
