// bench_merge MODE DIR: merging two LC/MS documents of about 3.4 million points each.
//   MODE prepare: writes DIR/a.db and DIR/b.db (synthetic acquisitions, through the exporter);
//   MODE ventrel: SQLMerger::mergeDocuments({a, b}, DIR/out.db);
//   MODE bare:    the same work with bare sqlite3 calls at SQLite's limit: copy a.db, attach b.db,
//                 then one INSERT … SELECT per table with the ids shifted in SQL.
// Prints key=value lines for bench/merge/run.sh.
#include "bench/export/synthetic_acquisition.h"
#include "document/merge_steps.h"
#include "document/sql_exporter.h"
#include "document/sql_merger.h"

#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Prints the failed step, with SQLite's message when a connection is given, and ends the process
// with status 1, skipping any cleanup.
void check(bool ok, const char* what, sqlite3* db = nullptr)
{
    if (!ok) {
        std::fprintf(stderr, "bench_merge: %s failed%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
        std::exit(1);
    }
}

void exec(sqlite3* db, const std::string& sql)
{
    check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str(), db);
}

// The largest id already in the table. On an empty table MAX gives NULL, which
// sqlite3_column_int64 reads as 0, so no shift is applied.
sqlite3_int64 largestId(sqlite3* db, const char* table)
{
    sqlite3_stmt* query = nullptr;
    const std::string sql = std::string("SELECT MAX(id) FROM ") + table;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK, "max", db);
    check(sqlite3_step(query) == SQLITE_ROW, "max", db);
    const sqlite3_int64 id = sqlite3_column_int64(query, 0);
    sqlite3_finalize(query);
    return id;
}

// The columns of a step's "SELECT a, b, c FROM table".
std::vector<std::string> selectedColumns(const char* select)
{
    // Relies on the exact spacing "SELECT a, b FROM t". For example, "SELECT id, scan_id, mz FROM
    // t" yields {"id", "scan_id", "mz"}.
    const std::string text(select);
    const std::size_t from = text.find(" FROM ");
    std::vector<std::string> columns;
    std::string list = text.substr(std::strlen("SELECT "), from - std::strlen("SELECT "));
    for (std::size_t start = 0; start <= list.size();) {
        // A missing ", " becomes the list's end, which takes the last column; start then passes
        // the size and ends the loop.
        const std::size_t comma = std::min(list.find(", ", start), list.size());
        columns.push_back(list.substr(start, comma - start));
        start = comma + 2;
    }
    return columns;
}

// For example, shifted("parent_id", 500, true) gives "CASE parent_id WHEN 0 THEN 0 ELSE parent_id
// + 500 END", so 0 keeps meaning no reference.
std::string shifted(const std::string& column, sqlite3_int64 offset, bool zeroMeansNone)
{
    const std::string sum = column + " + " + std::to_string(offset);
    return zeroMeansNone ? "CASE " + column + " WHEN 0 THEN 0 ELSE " + sum + " END" : sum;
}

// The bare copy: SQLite's limit, one INSERT … SELECT per table from the attached input, the ids shifted
// in SQL.
void bareMerge(const QString& first, const QString& second, const QString& output)
{
    // QFile::copy does not overwrite, so an earlier output is removed first.
    QFile::remove(output);
    check(QFile::copy(first, output), "copy");
    sqlite3* out = nullptr;
    check(sqlite3_open_v2(output.toUtf8().constData(), &out, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "open", out);
    for (const char* sql : {"PRAGMA cache_size=20000", "PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF"})
        exec(out, sql);
    exec(out, "ATTACH DATABASE '" + second.toStdString() + "' AS input");
    exec(out, "BEGIN");
    // The offsets are read from the copy of the first document before any insert, so each is that
    // document's largest id. For example, if its largest scan id is 3000, the second document's
    // scan 1 becomes 3001.
    std::map<std::string, sqlite3_int64> offsets;
    for (const QString& table : orvo::offsetTables())
        offsets[table.toStdString()] = largestId(out, table.toUtf8().constData());
    for (const orvo::MergeStep& step : orvo::mergeSteps()) {
        const std::vector<std::string> columns = selectedColumns(step.select);
        std::string names;
        std::string values;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            names += (c ? ", " : "") + columns[c];
            std::string value = columns[c];
            // The key column moves by its own table's offset. A reference column moves by the
            // offset of the table it points into.
            if (int(c) == step.key.column)
                value = shifted(value, offsets[step.key.offsetTable], false);
            else if (int(c) == step.reference.column)
                value = shifted(value, offsets[step.reference.offsetTable], step.reference.zeroMeansNone);
            values += (c ? ", " : "") + value;
        }
        // One INSERT … SELECT per table inside the single transaction, so SQLite copies every row
        // without any of them passing through C++.
        exec(out, std::string("INSERT INTO main.") + step.table + "(" + names + ") SELECT " + values + " FROM input." +
                      step.table);
    }
    exec(out, "COMMIT");
    exec(out, "DETACH DATABASE input");
    check(sqlite3_close(out) == SQLITE_OK, "close", out);
}

void prepare(const QString& dir)
{
    // Seeds 7 and 8, so the two documents hold different values.
    uint32_t seed = 7;
    for (const char* name : {"a.db", "b.db"}) {
        benchdata::SyntheticShape shape;
        shape.msScans = 2000;
        shape.seed = seed++;
        nolda::Acquisition acquisition;
        benchdata::fillSynthetic(acquisition, shape);
        orvo::SQLExporter exporter;
        check(exporter.exportAcquisition(acquisition, dir + "/" + name, false, "lcms/db_document", {}, {}), "export");
        std::printf("points_%c=%zu\n", name[0], benchdata::pointCount(shape));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Any argument count other than two makes the mode empty, so it falls through to the usage
    // message.
    const char* mode = argc == 3 ? argv[1] : "";
    if (std::strcmp(mode, "prepare") != 0 && std::strcmp(mode, "ventrel") != 0 && std::strcmp(mode, "bare") != 0) {
        std::fprintf(stderr, "usage: bench_merge prepare|ventrel|bare DIR\n");
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    if (std::strcmp(mode, "prepare") == 0) {
        prepare(dir);
        return 0;
    }
    // The output is named after the mode, e.g. DIR/bare_out.db.
    const QString output = dir + "/" + mode + "_out.db";
    // The timing covers only the merge; for bare it includes the file copy.
    const auto start = std::chrono::steady_clock::now();
    if (std::strcmp(mode, "ventrel") == 0) {
        orvo::SQLMerger merger;
        check(merger.mergeDocuments({dir + "/a.db", dir + "/b.db"}, output), "merge");
    } else {
        bareMerge(dir + "/a.db", dir + "/b.db", output);
    }
    std::printf("seconds=%.4f\n", std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::printf("file_bytes=%lld\n", static_cast<long long>(QFile(output).size()));
    return 0;
}
