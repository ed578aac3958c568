// bench_export MODE FILE: writes a synthetic acquisition of about 5 million points into a new
// LC/MS document and prints key=value lines for bench/export/run.sh.
//   MODE exporter: through SQLExporter (what a conversion does);
//   MODE bare:     the same ms_specdata rows with a bare sqlite3 loop, same schema, pragmas and
//                  single transaction (the speed of SQLite itself).
// Both build the same acquisition first (not timed).
#include "bench/export/process_memory.h"
#include "bench/export/synthetic_acquisition.h"
#include "document/document_schema.h"
#include "document/sql_exporter.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// User plus system time of this process so far.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void check(bool ok, const char* what, sqlite3* db = nullptr)
{
    if (!ok) {
        std::fprintf(stderr, "bench_export: %s failed%s%s\n", what, db ? ": " : "", db ? sqlite3_errmsg(db) : "");
        std::exit(1);
    }
}

std::size_t modelBytes(const nolda::Acquisition& acquisition)
{
    std::size_t bytes = 0;
    std::function<void(const nolda::ScanBase&)> add = [&](const nolda::ScanBase& scan) {
        bytes += sizeof(nolda::MSMSScan) + scan.spectrum().points().capacity() * sizeof(nolda::SpectrumPoint);
        for (const auto& child : scan.children())
            add(*child);
    };
    for (const nolda::ScanGroup& group : acquisition.scanGroups())
        for (const auto& scan : group.scans())
            add(*scan);
    return bytes;
}

void writeSpectrumRows(sqlite3* db, sqlite3_stmt* insert, const nolda::ScanBase& scan, sqlite3_int64& scanId)
{
    const sqlite3_int64 id = ++scanId;
    for (const nolda::SpectrumPoint& point : scan.spectrum()) {
        sqlite3_bind_int64(insert, 1, id);
        sqlite3_bind_double(insert, 2, point.mz);
        sqlite3_bind_double(insert, 3, point.signal);
        check(sqlite3_step(insert) == SQLITE_DONE, "insert", db);
        sqlite3_reset(insert);
    }
    for (const auto& child : scan.children())
        writeSpectrumRows(db, insert, *child, scanId);
}

// The bare loop: scans get ids in the exporter's depth-first order, so the rows are the same.
void bareLoop(const nolda::Acquisition& acquisition, const QString& path)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK, "open", db);
    for (const char* sql : {"PRAGMA cache_size=20000", "PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF", "BEGIN"})
        check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql, db);
    for (const QString& statement : orvo::documentSchemaStatements())
        check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "schema", db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO ms_specdata(scan_id, mz, signal) VALUES (?, ?, ?)", -1, &insert,
                             nullptr) == SQLITE_OK,
          "prepare", db);
    sqlite3_int64 scanId = 0;
    for (const nolda::ScanGroup& group : acquisition.scanGroups())
        for (const auto& scan : group.scans())
            writeSpectrumRows(db, insert, *scan, scanId);
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit", db);
    check(sqlite3_close(db) == SQLITE_OK, "close", db);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3 || (std::strcmp(argv[1], "exporter") != 0 && std::strcmp(argv[1], "bare") != 0)) {
        std::fprintf(stderr, "usage: bench_export exporter|bare FILE\n");
        return 2;
    }
    const bool exporter = std::strcmp(argv[1], "exporter") == 0;
    const QString path = QString::fromLocal8Bit(argv[2]);
    QFile::remove(path);

    const std::int64_t rssStart = benchdata::statusBytes("VmRSS");
    benchdata::SyntheticShape shape;
    nolda::Acquisition acquisition;
    benchdata::fillSynthetic(acquisition, shape);
    const std::int64_t rssModel = benchdata::statusBytes("VmRSS");
    const bool peakReset = benchdata::resetPeakResident();

    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (exporter) {
        orvo::SQLExporter sqlExporter;
        check(sqlExporter.exportAcquisition(acquisition, path, false, "lcms/db_document", {}, {}), "export");
    } else {
        bareLoop(acquisition, path);
    }
    const double seconds = secondsSince(start);
    const double cpu = cpuSeconds() - cpuStart;

    std::printf("points=%zu\n", benchdata::pointCount(shape));
    std::printf("seconds=%.4f\n", seconds);
    std::printf("cpu_seconds=%.4f\n", cpu);
    std::printf("model_bytes=%zu\n", modelBytes(acquisition));
    std::printf("model_rss=%lld\n", static_cast<long long>(rssModel - rssStart));
    std::printf("rss_before=%lld\n", static_cast<long long>(rssModel));
    std::printf("peak_rss=%lld\n", static_cast<long long>(benchdata::statusBytes("VmHWM")));
    std::printf("peak_reset=%d\n", peakReset ? 1 : 0);
    std::printf("file_bytes=%lld\n", static_cast<long long>(QFile(path).size()));
    return 0;
}
