/*
 * Wraps one sqlite3 handle together with every statement prepared on it, so close (which the
 * destructor also runs) finalizes the statements before it closes the handle.
 */
#include "platform/vemo/sqlite_connection.h"

#include <sqlite3.h>

namespace vemo {

bool SqliteConnection::open(const std::string& path, int flags)
{
    // Reopening first finalizes the old file's statements and closes that file.
    close();
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) == SQLITE_OK)
        return true;
    // Copied now because the close below nulls db_, and errorMessage then falls back to error_.
    error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
    close();
    return false;
}

sqlite3_stmt* SqliteConnection::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    statements_.push_back(statement);
    return statement;
}

bool SqliteConnection::execute(const char* sql)
{
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string SqliteConnection::errorMessage() const
{
    return db_ ? sqlite3_errmsg(db_) : error_;
}

bool SqliteConnection::close()
{
    for (sqlite3_stmt* statement : statements_)
        sqlite3_finalize(statement);
    statements_.clear();
    bool closed = true;
    if (db_)
        closed = sqlite3_close(db_) == SQLITE_OK;
    db_ = nullptr;
    return closed;
}

}  // namespace vemo
