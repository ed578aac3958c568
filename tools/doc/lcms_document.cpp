#include "tools/doc/lcms_document.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace doctool {

namespace {

// The tables every reading of this tool relies on; the others may be missing in older documents.
const char* const requiredTables[] = {"info",  "acquisitions",  "scan_groups", "scan_group_types",
                                      "scans", "msms_scandata", "ms_specdata"};

// SQLite opens any path lazily; a missing file or a folder is told apart here, in plain words.
std::string checkedPath(const std::string& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        throw ToolError(path + ": cannot open: " + std::strerror(errno));
    if (S_ISDIR(status.st_mode))
        throw ToolError(path + ": is a folder, not an LC/MS document");
    if (status.st_size == 0)
        throw ToolError(path + ": is empty, not an LC/MS document");
    return path;
}

}  // namespace

LcmsDocument::LcmsDocument(const std::string& path, SqliteConnection::Access access)
    : connection_(checkedPath(path), access)
{
    try {
        connection_.execute("SELECT count(*) FROM sqlite_master");
    } catch (const ToolError&) {
        throw ToolError(path + ": is not an SQLite database (an LC/MS document is one)");
    }
    for (const char* table : requiredTables)
        if (!hasTable(table))
            throw ToolError(path + ": is not an LC/MS document (it has no table '" + table + "')");
}

bool LcmsDocument::hasTable(const std::string& table)
{
    SqliteQuery query(connection_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    query.bind(1, table);
    return query.step();
}

std::string LcmsDocument::formatVersion()
{
    std::string version;
    for (const char* key : {"FORMAT_MAJOR", "FORMAT_MINOR", "FORMAT_PATCH"}) {
        SqliteQuery query(connection_, "SELECT value FROM info WHERE key = ?");
        query.bind(1, std::string(key));
        const std::string part = query.step() ? query.text(0) : "0";
        version += (version.empty() ? "" : ".") + part;
    }
    return version;
}

}  // namespace doctool
