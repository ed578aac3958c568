// bench_export MODE FILE [JOURNAL]: writes a synthetic acquisition into an LC/MS document and prints
// key=value lines for bench/export/run.sh.
//   MODE exporter:        about 5 million points into a new document through SQLExporter (what a
//                         conversion does: written aside, flushed and renamed into place);
//   MODE bare:            the same ms_specdata rows with a bare sqlite3 loop, same schema, pragmas and
//                         single transaction, 64 rows per INSERT (the speed of SQLite itself);
//   MODE base:            about 1 million points into a new document, the start of the append runs;
//   MODE append-exporter: another million points appended to the existing FILE through SQLExporter
//                         (one transaction under a rollback journal);
//   MODE append-bare:     the same rows appended by the bare loop, with JOURNAL "delete" (as the
//                         exporter) or "off" (what the journal costs).
// Every mode builds its acquisition first (not timed).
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
#include <string>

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

sqlite3_stmt* prepareInsert(sqlite3* db, std::size_t rows)
{
    std::string sql = "INSERT INTO ms_specdata(scan_id, mz, signal) VALUES (?, ?, ?)";
    for (std::size_t r = 1; r < rows; ++r)
        sql += ", (?, ?, ?)";
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK, "prepare", db);
    return insert;
}

// Binds rows into a statement of 64 rows and executes it whenever it is full; the rest goes into one
// statement of its own at the end. SQLite's limit for bound rows.
class BatchWriter {
public:
    explicit BatchWriter(sqlite3* db) : db_(db), full_(prepareInsert(db, kBatch)) {}
    ~BatchWriter() { sqlite3_finalize(full_); }

    void add(sqlite3_int64 scanId, double mz, double signal)
    {
        rows_[count_++] = {scanId, mz, signal};
        if (count_ == kBatch)
            write(full_);
    }

    void finish()
    {
        if (count_ == 0)
            return;
        sqlite3_stmt* rest = prepareInsert(db_, count_);
        write(rest);
        sqlite3_finalize(rest);
    }

private:
    static constexpr std::size_t kBatch = 64;
    struct Row {
        sqlite3_int64 scanId;
        double mz;
        double signal;
    };

    void write(sqlite3_stmt* insert)
    {
        int parameter = 1;
        for (std::size_t r = 0; r < count_; ++r) {
            sqlite3_bind_int64(insert, parameter++, rows_[r].scanId);
            sqlite3_bind_double(insert, parameter++, rows_[r].mz);
            sqlite3_bind_double(insert, parameter++, rows_[r].signal);
        }
        check(sqlite3_step(insert) == SQLITE_DONE, "insert", db_);
        sqlite3_reset(insert);
        count_ = 0;
    }

    sqlite3* db_;
    sqlite3_stmt* full_;
    Row rows_[kBatch];
    std::size_t count_ = 0;
};

// Scans get ids in the exporter's depth-first order, so the rows are the same.
void writeSpectrumRows(const nolda::ScanBase& scan, sqlite3_int64& scanId, BatchWriter& writer)
{
    const sqlite3_int64 id = ++scanId;
    for (const nolda::SpectrumPoint& point : scan.spectrum())
        writer.add(id, point.mz, point.signal);
    for (const auto& child : scan.children())
        writeSpectrumRows(*child, scanId, writer);
}

sqlite3_int64 largestScanId(sqlite3* db)
{
    sqlite3_stmt* query = nullptr;
    // Rows go in scan order, so the last row has the largest scan id (a lookup, not a scan of the table).
    check(sqlite3_prepare_v2(db, "SELECT scan_id FROM ms_specdata ORDER BY id DESC LIMIT 1", -1, &query, nullptr) ==
              SQLITE_OK,
          "prepare", db);
    const sqlite3_int64 largest = sqlite3_step(query) == SQLITE_ROW ? sqlite3_column_int64(query, 0) : 0;
    sqlite3_finalize(query);
    return largest;
}

// The bare loop, at SQLite's limit. A new document gets the schema; an existing one is appended to under
// `journalMode`.
void bareLoop(const nolda::Acquisition& acquisition, const QString& path, const char* journalMode, bool append)
{
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK, "open", db);
    const std::string journal = std::string("PRAGMA journal_mode=") + journalMode;
    for (const char* sql : {"PRAGMA cache_size=20000", "PRAGMA synchronous=OFF", journal.c_str(), "BEGIN IMMEDIATE"})
        check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql, db);
    if (!append)
        for (const QString& statement : orvo::documentSchemaStatements())
            check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "schema",
                  db);
    {
        BatchWriter writer(db);
        sqlite3_int64 scanId = append ? largestScanId(db) : 0;
        for (const nolda::ScanGroup& group : acquisition.scanGroups())
            for (const auto& scan : group.scans())
                writeSpectrumRows(*scan, scanId, writer);
        writer.finish();
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit", db);
    check(sqlite3_close(db) == SQLITE_OK, "close", db);
}

struct Mode {
    const char* name;
    bool append;
    bool exporter;
    int msScans;  // of the synthetic shape: 3000 give about 5.1 million points, 600 about 1 million
};

const Mode kModes[] = {
    {"exporter", false, true, 3000},      {"bare", false, false, 3000},      {"base", false, true, 600},
    {"append-exporter", true, true, 600}, {"append-bare", true, false, 600},
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const Mode* mode = nullptr;
    for (const Mode& candidate : kModes)
        if (argc >= 3 && std::strcmp(argv[1], candidate.name) == 0)
            mode = &candidate;
    // Only the bare append takes a journal mode, and it must be given.
    const bool journalGiven = argc == 4 && (std::strcmp(argv[3], "delete") == 0 || std::strcmp(argv[3], "off") == 0);
    const bool takesJournal = mode != nullptr && !mode->exporter && mode->append;
    if (mode == nullptr || argc > 4 || journalGiven != takesJournal || (argc == 4 && !journalGiven)) {
        std::fprintf(stderr,
                     "usage: bench_export exporter|bare|base|append-exporter FILE\n"
                     "       bench_export append-bare FILE delete|off\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (!mode->append)
        QFile::remove(path);

    const std::int64_t rssStart = benchdata::statusBytes("VmRSS");
    benchdata::SyntheticShape shape;
    shape.msScans = mode->msScans;
    nolda::Acquisition acquisition;
    benchdata::fillSynthetic(acquisition, shape);
    const std::int64_t rssModel = benchdata::statusBytes("VmRSS");
    const bool peakReset = benchdata::resetPeakResident();

    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (mode->exporter) {
        orvo::SQLExporter sqlExporter;
        check(sqlExporter.exportAcquisition(acquisition, path, mode->append, "lcms/db_document", {}, {}), "export");
    } else {
        bareLoop(acquisition, path, mode->append ? argv[3] : "off", mode->append);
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
