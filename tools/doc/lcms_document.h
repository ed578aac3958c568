// An LC/MS document opened for reading (or for adding indexes), after checking that the file is
// one: an SQLite database holding the tables every document has.
#pragma once

#include "tools/doc/sqlite_connection.h"

#include <string>

namespace doctool {

class LcmsDocument {
public:
    // Throws ToolError naming the file when it is missing, not an SQLite database or not an LC/MS
    // document.
    LcmsDocument(const std::string& path, SqliteConnection::Access access);

    SqliteConnection& connection() { return connection_; }
    const std::string& path() const { return connection_.path(); }
    bool hasTable(const std::string& table);
    // "MAJOR.MINOR.PATCH" from the info table ("0.0.0" when the rows are missing).
    std::string formatVersion();

private:
    SqliteConnection connection_;
};

}  // namespace doctool
