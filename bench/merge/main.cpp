// bench_merge MODE DIR: merging two LC/MS documents of about 3.4 million points each.
//   MODE prepare: writes DIR/a.db and DIR/b.db (synthetic acquisitions, through the exporter);
//   MODE ventrel: SQLMerger::mergeDocuments({a, b}, DIR/out.db);
//   MODE bare:    the same work with bare sqlite3 calls: copy a.db, then for every table the same
//                 SELECT on b.db and the same prepared INSERT on the copy, binding the shifted values.
// Prints key=value lines for bench/merge/run.sh.
#include "bench/export/synthetic_acquisition.h"
#include "document/merge_steps.h"
#include "document/sql_exporter.h"
#include "document/sql_merger.h"

#include <sqlite3.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

void check(bool ok, const char* what, sqlite3* db = nullptr)
{
    if (!ok) {
        std::fprintf(stderr, "bench_merge: %s failed%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
        std::exit(1);
    }
}

sqlite3* openDocument(const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK, "open", db);
    for (const char* sql : {"PRAGMA cache_size=20000", "PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF", "BEGIN"})
        check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql, db);
    return db;
}

void closeDocument(sqlite3* db)
{
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit", db);
    check(sqlite3_close(db) == SQLITE_OK, "close", db);
}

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

// The bare loop: every further row costs one step of the SELECT and one bind/step/reset of the INSERT.
void bareMerge(const QString& first, const QString& second, const QString& output)
{
    QFile::remove(output);
    check(QFile::copy(first, output), "copy");
    sqlite3* out = openDocument(output);
    sqlite3* in = openDocument(second);
    std::map<std::string, sqlite3_int64> offsets;
    for (const QString& table : orvo::offsetTables())
        offsets[table.toStdString()] = largestId(out, table.toUtf8().constData());
    for (const orvo::MergeStep& step : orvo::mergeSteps()) {
        sqlite3_stmt* select = nullptr;
        sqlite3_stmt* insert = nullptr;
        check(sqlite3_prepare_v2(in, step.select, -1, &select, nullptr) == SQLITE_OK, step.select, in);
        check(sqlite3_prepare_v2(out, step.insert, -1, &insert, nullptr) == SQLITE_OK, step.insert, out);
        const sqlite3_int64 keyOffset = offsets[step.key.offsetTable];
        const int reference = step.reference.column;
        const sqlite3_int64 referenceOffset = reference >= 0 ? offsets[step.reference.offsetTable] : 0;
        const int columns = sqlite3_column_count(select);
        while (sqlite3_step(select) == SQLITE_ROW) {
            sqlite3_bind_int64(insert, 1, sqlite3_column_int64(select, 0) + keyOffset);
            for (int c = 1; c < columns; ++c) {
                if (c != reference) {
                    sqlite3_bind_value(insert, c + 1, sqlite3_column_value(select, c));
                } else {
                    const sqlite3_int64 id = sqlite3_column_int64(select, c);
                    sqlite3_bind_int64(insert, c + 1,
                                       id == 0 && step.reference.zeroMeansNone ? 0 : id + referenceOffset);
                }
            }
            check(sqlite3_step(insert) == SQLITE_DONE, step.insert, out);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(select);
        sqlite3_finalize(insert);
    }
    closeDocument(in);
    closeDocument(out);
}

void prepare(const QString& dir)
{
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
    const QString output = dir + "/" + mode + "_out.db";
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
