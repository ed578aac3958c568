/*
 * Opens one SQLite database file through the C API and wraps statement preparation, binding,
 * stepping and column reads, turning each non-OK result code into a ToolError whose message starts
 * with the file path. A SqliteQuery keeps a reference to the SqliteConnection it was made on and
 * reports failures through its fail method, so the connection must outlive every query made on it.
 * The constructor passes the handle to interruptOnSignal, and the destructor passes nullptr before
 * closing.
 */
#include "tools/doc/sqlite_connection.h"

#include "tools/doc/interruption.h"

#include <sqlite3.h>

namespace doctool {

SqliteConnection::SqliteConnection(const std::string& path, Access access) : path_(path)
{
    const int flags = access == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can set a handle even when it fails; that handle carries the error
        // message and must still be closed. A null handle means SQLite could not allocate one,
        // hence the fixed text.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw ToolError(path + ": cannot open: " + message);
    }
    // Another program (a conversion appending to the document) may hold a lock for a moment.
    sqlite3_busy_timeout(db_, 5000);
    interruptOnSignal(db_);
}

SqliteConnection::~SqliteConnection()
{
    // Undoes the constructor's registration before the handle is closed.
    interruptOnSignal(nullptr);
    sqlite3_close(db_);
}

void SqliteConnection::fail(const std::string& what) const
{
    // db_ is non-null here because the constructor throws otherwise, and sqlite3_errmsg reports
    // the most recent failing call on this connection.
    throw ToolError(path_ + ": " + what + ": " + sqlite3_errmsg(db_));
}

void SqliteConnection::execute(const std::string& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        // sqlite3_exec allocates its own message, which must be released with sqlite3_free; if
        // there is none, the connection's message is used instead.
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw ToolError(path_ + ": " + text + " (in: " + sql + ")");
    }
}

void SqliteConnection::rollback() noexcept
{
    // The result is discarded. With no open transaction, ROLLBACK only reports an error, and that
    // error is ignored.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

SqliteQuery::SqliteQuery(SqliteConnection& connection, const std::string& sql) : connection_(connection), sql_(sql)
{
    // A length of -1 reads the SQL up to its nul terminator, and only the first statement is
    // compiled. On failure statement_ stays null, and finalizing null does nothing.
    if (sqlite3_prepare_v2(connection.handle(), sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK)
        connection.fail("cannot read (" + sql + ")");
}

SqliteQuery::~SqliteQuery()
{
    sqlite3_finalize(statement_);
}

SqliteQuery& SqliteQuery::bind(int position, int64_t value)
{
    // Parameter positions are 1-based in SQLite, unlike the 0-based column reads.
    if (sqlite3_bind_int64(statement_, position, value) != SQLITE_OK)
        connection_.fail("cannot bind a value (" + sql_ + ")");
    return *this;
}

SqliteQuery& SqliteQuery::bind(int position, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's string may be destroyed before
    // step runs.
    if (sqlite3_bind_text(statement_, position, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        connection_.fail("cannot bind a value (" + sql_ + ")");
    return *this;
}

bool SqliteQuery::step()
{
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW)
        return true;
    // Any other code, such as SQLITE_BUSY after the 5-second timeout, throws.
    if (result != SQLITE_DONE)
        connection_.fail("cannot read (" + sql_ + ")");
    return false;
}

void SqliteQuery::reset()
{
    sqlite3_reset(statement_);
    // Bindings are cleared after the reset, so the next run starts with every parameter NULL.
    sqlite3_clear_bindings(statement_);
}

bool SqliteQuery::isNull(int column) const
{
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}
int64_t SqliteQuery::integer(int column) const
{
    return sqlite3_column_int64(statement_, column);
}
double SqliteQuery::real(int column) const
{
    return sqlite3_column_double(statement_, column);
}

std::string SqliteQuery::text(int column) const
{
    const unsigned char* value = sqlite3_column_text(statement_, column);
    // SQL NULL comes back as an empty string, the same as real empty text, so callers use isNull
    // to tell the two apart.
    return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
}

}  // namespace doctool
