// bench_tdf, the helper of the end-to-end benchmarks (bench/conversion_runs.sh):
//   bench_tdf bare DOCUMENT OUTPUT [--rows-per-statement=N] [TABLE...]
//                                    writes the rows of the named tables of DOCUMENT (ms_specdata by
//                                    default; read first, not timed) into a new OUTPUT with a bare
//                                    sqlite3 loop: the document's schema, the exporter's pragmas, one
//                                    transaction, prepared INSERTs of N rows each (64 unless given) and
//                                    one for the rest;
//   bench_tdf measure COMMAND ARGS…  runs COMMAND and reports its wall and CPU time and peak memory.
// Both print key=value lines.
#include "document/document_schema.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// For example, 2 s and 500000 µs give 2.5.
double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

void check(bool ok, const char* what, sqlite3* db = nullptr)
{
    if (!ok) {
        std::fprintf(stderr, "bench_tdf: %s failed%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
        std::exit(1);
    }
}

// The rows of one table, every column but the id, read before the timed part.
struct Table {
    std::string name;
    // Columns are in declared (cid) order. Column c is described by integer[c] and stored at
    // values[row × columns.size() + c].
    std::vector<std::string> columns;
    std::vector<bool> integer;   // declared INTEGER: bound as an integer
    std::vector<double> values;  // row after row
};

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK, sql.c_str(), db);
    return statement;
}

Table readTable(sqlite3* db, const std::string& name)
{
    Table table{name, {}, {}, {}};
    sqlite3_stmt* columns = prepare(db, "SELECT name, type FROM pragma_table_info(?) WHERE name != 'id' ORDER BY cid");
    sqlite3_bind_text(columns, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    std::string list;
    while (sqlite3_step(columns) == SQLITE_ROW) {
        table.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(columns, 0)));
        // Only a declared type of exactly "INTEGER" counts; any other, such as "REAL", is bound as
        // a double.
        table.integer.push_back(
            std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(columns, 1)), "INTEGER") == 0);
        list += (list.empty() ? "" : ", ") + table.columns.back();
    }
    sqlite3_finalize(columns);
    // An unknown table has no columns, so it stops here with "table NAME failed".
    check(!table.columns.empty(), ("table " + name).c_str(), db);
    // sqlite3_column_double converts integer columns too, so every value is kept as a double in
    // row order.
    sqlite3_stmt* select = prepare(db, "SELECT " + list + " FROM " + name + " ORDER BY id");
    const int count = int(table.columns.size());
    while (sqlite3_step(select) == SQLITE_ROW)
        for (int c = 0; c < count; ++c)
            table.values.push_back(sqlite3_column_double(select, c));
    sqlite3_finalize(select);
    return table;
}

std::vector<Table> readTables(const char* document, const std::vector<std::string>& names)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(document, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "open document", db);
    std::vector<Table> tables;
    for (const std::string& name : names)
        tables.push_back(readTable(db, name));
    sqlite3_close(db);
    return tables;
}

// "INSERT INTO table(columns) VALUES (?, …), (?, …), …" for `rows` rows.
std::string insertText(const Table& table, std::size_t rows)
{
    std::string columns;
    std::string row;
    for (const std::string& column : table.columns) {
        columns += (columns.empty() ? "" : ", ") + column;
        row += row.empty() ? "(?" : ", ?";
    }
    row += ")";
    std::string text = "INSERT INTO " + table.name + "(" + columns + ") VALUES " + row;
    for (std::size_t r = 1; r < rows; ++r)
        text += ", " + row;
    return text;
}

// Writes the rows with one statement for `rowsPerStatement` rows at a time and one for the rest, the
// fastest way SQLite takes bound rows.
std::size_t writeTable(sqlite3* db, const Table& table, std::size_t rowsPerStatement)
{
    // values holds whole rows by construction, so the division is exact.
    const std::size_t count = table.columns.size();
    const std::size_t rows = table.values.size() / count;
    std::size_t row = 0;
    // Advances the shared row counter. Parameters run on across rows: row r of the statement,
    // column c binds parameter r × count + c + 1. Every parameter is rebound before each step, so
    // reset alone is enough for reuse.
    auto writeRows = [&](sqlite3_stmt* insert, std::size_t n) {
        int parameter = 1;
        for (std::size_t end = row + n; row < end; ++row) {
            for (std::size_t c = 0; c < count; ++c, ++parameter) {
                const double value = table.values[row * count + c];
                if (table.integer[c])
                    sqlite3_bind_int64(insert, parameter, sqlite3_int64(value));
                else
                    sqlite3_bind_double(insert, parameter, value);
            }
        }
        check(sqlite3_step(insert) == SQLITE_DONE, "insert", db);
        sqlite3_reset(insert);
    };
    // If rowsPerStatement × columns exceeds SQLite's host-parameter limit, the prepare fails and
    // check exits.
    sqlite3_stmt* full = prepare(db, insertText(table, rowsPerStatement));
    // For example, 1000 rows at 64 per statement take 15 full statements (960 rows) and one
    // statement of 40.
    while (rows - row >= rowsPerStatement)
        writeRows(full, rowsPerStatement);
    sqlite3_finalize(full);
    // The remainder statement is prepared only when rows are left, so an empty table issues no
    // insert.
    if (row < rows) {
        sqlite3_stmt* rest = prepare(db, insertText(table, rows - row));
        writeRows(rest, rows - row);
        sqlite3_finalize(rest);
    }
    return rows;
}

int bare(const char* document, const char* output, const std::vector<std::string>& tableNames,
         std::size_t rowsPerStatement)
{
    // Reading happens before the clocks start, so only writing is timed.
    const std::vector<Table> tables = readTables(document, tableNames);
    // Removal failure is ignored, since the output usually does not exist yet.
    std::remove(output);
    rusage before{};
    // CPU time spent reading is subtracted from the reading taken after the write.
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();

    sqlite3* db = nullptr;
    check(sqlite3_open(output, &db) == SQLITE_OK, "open", db);
    // BEGIN comes before the schema, so the schema and every row are committed together.
    for (const char* sql : {"PRAGMA cache_size=20000", "PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF", "BEGIN"})
        check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql, db);
    // Each named table must exist in this schema, or its INSERT fails to prepare.
    for (const QString& statement : orvo::documentSchemaStatements())
        check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "schema", db);
    std::size_t rows = 0;
    for (const Table& table : tables)
        rows += writeTable(db, table, rowsPerStatement);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit", db);
    check(sqlite3_close(db) == SQLITE_OK, "close", db);

    const double wall = secondsSince(start);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("rows=%zu\n", rows);
    std::printf("seconds=%.4f\n", wall);
    // Process CPU time (user plus system) spent on the write only.
    std::printf("cpu_seconds=%.4f\n", seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                                          seconds(before.ru_stime));
    return 0;
}

// Unlike the bare mode, the child is timed from outside. execvp searches PATH, and a fork, exec or
// wait failure is reported through perror.
int measure(char** command)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("bench_tdf: fork");
        return 1;
    }
    if (child == 0) {
        // The program's own console output is not part of the measurement's report.
        if (!std::freopen("/dev/null", "w", stdout))
            _exit(127);
        execvp(command[0], command);
        std::perror("bench_tdf: exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) {
        std::perror("bench_tdf: wait");
        return 1;
    }
    const double wall = secondsSince(start);
    std::printf("status=%d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("seconds=%.4f\n", wall);
    // The waited child's user and system time.
    std::printf("cpu_seconds=%.4f\n", seconds(usage.ru_utime) + seconds(usage.ru_stime));
    std::printf("peak_rss=%lld\n", static_cast<long long>(usage.ru_maxrss) * 1024);  // the kernel reports kB
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "bare") == 0) {
        // The row option is recognised only as the first argument after OUTPUT.
        std::vector<std::string> tables(argv + 4, argv + argc);
        std::size_t rowsPerStatement = 64;
        if (!tables.empty() && tables.front().rfind("--rows-per-statement=", 0) == 0) {
            // A non-numeric or zero value gives 0, which skips the bare run and prints the usage
            // with status 2.
            rowsPerStatement = std::strtoul(tables.front().c_str() + std::strlen("--rows-per-statement="), nullptr, 10);
            tables.erase(tables.begin());
        }
        if (tables.empty())
            tables.push_back("ms_specdata");
        if (rowsPerStatement > 0)
            return bare(argv[2], argv[3], tables, rowsPerStatement);
    }
    // measure also needs at least one word of command.
    if (argc >= 3 && std::strcmp(argv[1], "measure") == 0)
        return measure(argv + 2);
    std::fprintf(stderr,
                 "usage: bench_tdf bare DOCUMENT OUTPUT [--rows-per-statement=N] [TABLE...] | "
                 "bench_tdf measure COMMAND [ARGS...]\n");
    return 2;
}
