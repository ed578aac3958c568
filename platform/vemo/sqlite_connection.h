// One SQLite connection of the store, with the statements prepared on it: closing it finalizes them
// first, so neither can outlive the other. Failures are reported, not thrown: the reading and the
// writing side turn them into their own errors.
#pragma once

#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vemo {

class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection() { close(); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // `flags` as for sqlite3_open_v2; false when the file cannot be opened.
    bool open(const std::string& path, int flags);
    // A statement owned by the connection, or null when `sql` cannot be prepared.
    sqlite3_stmt* prepare(const char* sql);
    // Runs a script; false when a statement of it fails.
    bool execute(const char* sql);
    // The text of the latest failure on the connection (of the open when it failed).
    std::string errorMessage() const;
    // Finalizes every statement and closes the file; false when the close fails.
    bool close();

private:
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    std::string error_;  // why the latest open failed
};

}  // namespace vemo
