/*
 * Holds one sqlite3 statement compiled on the connection behind a Qt "QSQLITE" driver.
 * nativeHandle takes the sqlite3 pointer out of the driver handle, prepare compiles on it, and
 * finalize releases the statement before that connection closes. Moves hand the statement over and
 * leave the source empty, so it is finalized exactly once.
 */
#include "document/native_statement.h"

#include <sqlite3.h>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <cstring>
#include <utility>

namespace orvo {

sqlite3* nativeHandle(const QSqlDatabase& database)
{
    if (!database.isOpen() || database.driver() == nullptr)
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // The type-name check makes sure the variant holds a sqlite3 pointer before its data is read
    // as one.
    if (!handle.isValid() || std::strcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

NativeStatement::~NativeStatement()
{
    finalize();
}

NativeStatement::NativeStatement(NativeStatement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      statement_(std::exchange(other.statement_, nullptr)),
      text_(std::move(other.text_))
{
}

NativeStatement& NativeStatement::operator=(NativeStatement&& other) noexcept
{
    if (this != &other) {
        finalize();
        db_ = std::exchange(other.db_, nullptr);
        statement_ = std::exchange(other.statement_, nullptr);
        text_ = std::move(other.text_);
    }
    return *this;
}

bool NativeStatement::prepare(sqlite3* db, const QString& sql)
{
    // Any earlier statement is finalized first. db and text are kept even when preparing fails, so
    // errorText can give the connection's message.
    finalize();
    db_ = db;
    text_ = sql;
    if (db == nullptr)
        return false;
    const QByteArray utf8 = sql.toUtf8();
    // Passing the size plus one counts the terminating zero byte, which tells SQLite the text ends
    // in one.
    if (sqlite3_prepare_v2(db, utf8.constData(), utf8.size() + 1, &statement_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement_);
        statement_ = nullptr;
        return false;
    }
    // SQL that holds no statement (empty or only a comment) returns SQLITE_OK with a null
    // statement; that counts as failure here.
    return statement_ != nullptr;
}

void NativeStatement::finalize()
{
    if (statement_ != nullptr)
        sqlite3_finalize(statement_);
    statement_ = nullptr;
}

QString NativeStatement::errorText() const
{
    if (db_ == nullptr)
        return QStringLiteral("no open SQLite connection");
    return QString::fromUtf8(sqlite3_errmsg(db_));
}

}  // namespace orvo
