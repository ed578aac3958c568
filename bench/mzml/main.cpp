// bench_mzml: the pieces of `bench/run mzml`.
//   bench_mzml document PATH        writes a synthetic document of about 10 million points
//   bench_mzml bare PATH OUT        the bare loop: every scan's m/z (64-bit) and intensity (32-bit)
//                                   arrays read in one pass and written base64-encoded to OUT
//   bench_mzml run PROGRAM ARGS...  runs a program; prints its wall time and peak resident memory
// Each prints NAME=VALUE lines for run.sh.
#include "bench/export/synthetic_acquisition.h"
#include "document/sql_exporter.h"
#include "tools/doc/base64.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 5000 MS scans of 1800 points plus 2500 children of 400 points each make 9,000,000 + 1,000,000 =
// 10,000,000 points.
int writeDocument(const char* path)
{
    benchdata::SyntheticShape shape;
    shape.msScans = 5000;
    shape.msPoints = 1800;
    nolda::Acquisition acquisition;
    benchdata::fillSynthetic(acquisition, shape);
    orvo::SQLExporter exporter;
    if (!exporter.exportAcquisition(acquisition, QString::fromLocal8Bit(path), false, "bench_mzml", {}, {}))
        return 1;
    std::printf("points=%zu\n", benchdata::pointCount(shape));
    return 0;
}

// Reuses the caller's text buffer across scans, so its capacity grows once instead of per scan.
// Each scan becomes two lines, m/z then intensity, each the base64 of the arrays' native in-memory
// bytes.
void writeArrays(std::FILE* out, const std::vector<double>& mz, const std::vector<float>& intensity, std::string& text)
{
    text.clear();
    doctool::appendBase64(reinterpret_cast<const unsigned char*>(mz.data()), mz.size() * sizeof(double), text);
    text += '\n';
    doctool::appendBase64(reinterpret_cast<const unsigned char*>(intensity.data()), intensity.size() * sizeof(float),
                          text);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), out);
}

int bareLoop(const char* documentPath, const char* outPath)
{
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_stmt* rows = nullptr;
    std::FILE* out = std::fopen(outPath, "wb");
    // Any open or prepare failure returns 1 without a message.
    if (!out || sqlite3_open_v2(documentPath, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT scan_id, mz, signal FROM ms_specdata ORDER BY id", -1, &rows, nullptr) !=
            SQLITE_OK)
        return 1;
    std::vector<double> mz;
    std::vector<float> intensity;
    std::string text;
    sqlite3_int64 scan = -1;
    std::size_t points = 0;
    // Rows come in id order, so each run of equal scan_id values becomes one scan. A scan whose
    // rows are not contiguous would be written as several groups.
    while (sqlite3_step(rows) == SQLITE_ROW) {
        const sqlite3_int64 rowScan = sqlite3_column_int64(rows, 0);
        // A change of scan flushes the previous one; the empty check keeps the first row from
        // writing an empty pair.
        if (rowScan != scan && !mz.empty()) {
            writeArrays(out, mz, intensity, text);
            mz.clear();
            intensity.clear();
        }
        scan = rowScan;
        mz.push_back(sqlite3_column_double(rows, 1));
        // The signal is narrowed to a 32-bit float to match the intensity array's width.
        intensity.push_back(static_cast<float>(sqlite3_column_double(rows, 2)));
        ++points;
    }
    // Flushes the last scan. With no rows at all, it still writes one pair of lines from the empty
    // arrays.
    writeArrays(out, mz, intensity, text);
    sqlite3_finalize(rows);
    sqlite3_close(db);
    std::fclose(out);
    std::printf("seconds=%.3f\npoints=%zu\n", secondsSince(start), points);
    return 0;
}

// execv does no PATH lookup, so PROGRAM must be a path. argv stays null-terminated because it is a
// tail of main's argv.
int runProgram(char** argv)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[0], argv);
        // An exec failure shows up as status=127.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child)
        return 1;
    // ru_maxrss from wait4 is the child's peak in kilobytes on Linux, hence the × 1024.
    std::printf("seconds=%.3f\npeak_rss=%ld\nstatus=%d\n", secondsSince(start), usage.ru_maxrss * 1024L,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // run is dispatched before the QCoreApplication is built, so measuring another program creates
    // no Qt application here.
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return runProgram(argv + 2);
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "document") == 0)
        return writeDocument(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "bare") == 0)
        return bareLoop(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_mzml document PATH | bare PATH OUT | run PROGRAM ARGS...\n");
    return 2;
}
