// bench_tdf, the helper of bench/tdf/run.sh:
//   bench_tdf bare DOCUMENT OUTPUT   writes the ms_specdata rows of DOCUMENT (read first, not timed) into a
//                                    new OUTPUT with a bare sqlite3 loop: the document's schema, the
//                                    exporter's pragmas, one prepared INSERT, one transaction;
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
#include <vector>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

struct Row {
    sqlite3_int64 scanId;
    double mz;
    double signal;
};

std::vector<Row> readRows(const char* document)
{
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(document, &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK, "open document", db);
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT scan_id, mz, signal FROM ms_specdata ORDER BY id", -1, &select, nullptr) ==
              SQLITE_OK,
          "select", db);
    std::vector<Row> rows;
    while (sqlite3_step(select) == SQLITE_ROW)
        rows.push_back(
            {sqlite3_column_int64(select, 0), sqlite3_column_double(select, 1), sqlite3_column_double(select, 2)});
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

int bare(const char* document, const char* output)
{
    const std::vector<Row> rows = readRows(document);
    std::remove(output);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();

    sqlite3* db = nullptr;
    check(sqlite3_open(output, &db) == SQLITE_OK, "open", db);
    for (const char* sql : {"PRAGMA cache_size=20000", "PRAGMA synchronous=OFF", "PRAGMA journal_mode=OFF", "BEGIN"})
        check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql, db);
    for (const QString& statement : orvo::documentSchemaStatements())
        check(sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, "schema", db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO ms_specdata(scan_id, mz, signal) VALUES (?, ?, ?)", -1, &insert,
                             nullptr) == SQLITE_OK,
          "prepare", db);
    for (const Row& row : rows) {
        sqlite3_bind_int64(insert, 1, row.scanId);
        sqlite3_bind_double(insert, 2, row.mz);
        sqlite3_bind_double(insert, 3, row.signal);
        check(sqlite3_step(insert) == SQLITE_DONE, "insert", db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK, "commit", db);
    check(sqlite3_close(db) == SQLITE_OK, "close", db);

    const double wall = secondsSince(start);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("rows=%zu\n", rows.size());
    std::printf("seconds=%.4f\n", wall);
    std::printf("cpu_seconds=%.4f\n", seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) -
                                          seconds(before.ru_stime));
    return 0;
}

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
    std::printf("cpu_seconds=%.4f\n", seconds(usage.ru_utime) + seconds(usage.ru_stime));
    std::printf("peak_rss=%lld\n", static_cast<long long>(usage.ru_maxrss) * 1024);  // the kernel reports kB
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "bare") == 0)
        return bare(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "measure") == 0)
        return measure(argv + 2);
    std::fprintf(stderr, "usage: bench_tdf bare DOCUMENT OUTPUT | bench_tdf measure COMMAND [ARGS...]\n");
    return 2;
}
