// The writing side of the substitute store: builds the SQLite file that stands in for a Thermo raw file,
// one scan at a time, so generators can stream inputs of any size. Scans are numbered from 1 in the
// order they are added. A request the library could not read back (arrays of different lengths, a
// value that is not a finite number, ...) throws std::invalid_argument saying what is wrong; a failure
// to write throws std::runtime_error naming the file.
#pragma once

#include "platform/vemo/raw_data_source.h"
#include "platform/vemo/sqlite_connection.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace vemo {

// Peaks the library hands out for a profile scan when centroiding is on.
struct StoredCentroids {
    std::vector<double> mz;
    std::vector<double> intensity;
};

class ThermoStoreWriter {
public:
    // Starts the store at `path`; an older file there is only replaced when finish() succeeds.
    explicit ThermoStoreWriter(const std::string& path);
    ~ThermoStoreWriter();
    ThermoStoreWriter(const ThermoStoreWriter&) = delete;
    ThermoStoreWriter& operator=(const ThermoStoreWriter&) = delete;

    void setInstrumentModel(int code) { instrumentModel_ = code; }

    // Each returns the number the scan got. The precursor and energy lists are stored as given, even
    // when they contradict the MS level: readers must cope with such files.
    int addMSScan(const MSScanRecord& scan, const std::optional<StoredCentroids>& centroids = std::nullopt);
    // A scan the library cannot produce (it hands out null in its place).
    int addMissingMSScan() { return ++msScanCount_; }
    int addUVScan(const UVScanRecord& scan);
    int addMissingUVScan() { return ++uvScanCount_; }
    // Times in minutes; times and samples may differ in length, as damaged files do.
    void addAnalogTrace(int channel, const std::vector<double>& times, const std::vector<double>& samples);
    // Makes every call of `operation` (StoreOperation) fail with `message`, or only the call for scan or
    // channel `number`.
    void addFailure(const std::string& operation, std::optional<int> number, const std::string& message);

    // Commits and puts the store in place.
    void finish();

private:
    sqlite3_stmt* prepare(const char* sql);
    void execute(const char* sql);
    void run(sqlite3_stmt* statement, const char* what);
    void bindArray(sqlite3_stmt* statement, int index, const std::vector<double>& values);
    [[noreturn]] void fail(const std::string& what) const;
    void discard();

    std::string path_;
    std::string partialPath_;
    SqliteConnection connection_;
    bool finished_ = false;
    sqlite3_stmt* insertMSScan_ = nullptr;
    sqlite3_stmt* insertUVScan_ = nullptr;
    sqlite3_stmt* insertAnalogTrace_ = nullptr;
    sqlite3_stmt* insertFailure_ = nullptr;
    int instrumentModel_ = 0;
    int msScanCount_ = 0;
    int uvScanCount_ = 0;
    std::set<int> channels_;
    std::string blob_;  // reused encoding buffer
    std::vector<double> wavelengths_;
    std::vector<double> signals_;
};

}  // namespace vemo
