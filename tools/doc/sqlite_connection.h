// A small owner of one sqlite3 connection and its prepared statements, for reading LC/MS documents.
//
// Every failure throws ToolError with a message that names the file, so the command layer can
// print it as it is.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace doctool {

class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SqliteConnection;

// One prepared statement. `step` returns true while there is a row; columns are 0-based.
class SqliteQuery {
public:
    SqliteQuery(SqliteConnection& connection, const std::string& sql);
    ~SqliteQuery();
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;

    SqliteQuery& bind(int position, int64_t value);
    SqliteQuery& bind(int position, const std::string& value);
    bool step();
    void reset();

    bool isNull(int column) const;
    int64_t integer(int column) const;
    double real(int column) const;
    std::string text(int column) const;

private:
    SqliteConnection& connection_;
    sqlite3_stmt* statement_ = nullptr;
    std::string sql_;
};

class SqliteConnection {
public:
    enum class Access { ReadOnly, ReadWrite };

    // Opens an existing file; never creates one.
    SqliteConnection(const std::string& path, Access access);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs statements that give no rows.
    void execute(const std::string& sql);
    // Ends the open transaction without keeping its changes; never fails (it runs while an error is
    // already on its way).
    void rollback() noexcept;

    const std::string& path() const { return path_; }
    sqlite3* handle() const { return db_; }
    // "PATH: what failed: the library's message".
    [[noreturn]] void fail(const std::string& what) const;

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace doctool
