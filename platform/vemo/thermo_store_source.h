// The store backend: reads a substitute store (an SQLite file, docs/internals/thermo-store.md) in place of a
// Thermo raw file. The small facts (model, counts, injected failures) are read when the file opens;
// scans and traces are read on demand through prepared statements, one row per call.
#pragma once

#include "platform/vemo/raw_data_source.h"
#include "platform/vemo/sqlite_connection.h"

#include <optional>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace vemo {

class ThermoStoreSource : public RawDataSource {
public:
    // Opens the store at `path`; throws vemo::Exception naming the file when it is not a store of
    // this version or cannot be read, and the store's own "open" failure when it injects one.
    explicit ThermoStoreSource(const std::string& path);
    ThermoStoreSource(const ThermoStoreSource&) = delete;
    ThermoStoreSource& operator=(const ThermoStoreSource&) = delete;

    int instrumentModel() const override { return instrumentModel_; }
    int msScanCount() const override { return msScanCount_; }
    int uvScanCount() const override { return uvScanCount_; }
    bool readMSScan(int number, bool centroiding, MSScanRecord& scan) override;
    bool readUVScan(int number, UVScanRecord& scan) override;
    void readAnalogTrace(int channel, std::vector<double>& times, std::vector<double>& values) override;

private:
    struct Failure {
        std::string operation;
        std::optional<int> number;  // none: every call of the operation
        std::string message;
    };

    void checkFormat();
    void readAcquisition();
    void readFailures();
    // Throws the store's injected failure for this call, if it has one.
    void throwInjectedFailure(const char* operation, int number) const;
    sqlite3_stmt* prepare(const char* sql);
    // Steps `statement` bound to `key`; false when there is no row.
    bool stepRow(sqlite3_stmt* statement, int key);
    void readArray(sqlite3_stmt* statement, int column, std::vector<double>& out, const std::string& what);
    [[noreturn]] void failReading(const std::string& what) const;
    [[noreturn]] void failContent(const std::string& what) const;

    std::string path_;
    SqliteConnection connection_;
    sqlite3_stmt* selectMSScan_ = nullptr;
    sqlite3_stmt* selectUVScan_ = nullptr;
    sqlite3_stmt* selectAnalogTrace_ = nullptr;
    int instrumentModel_ = 0;
    int msScanCount_ = 0;
    int uvScanCount_ = 0;
    std::vector<Failure> failures_;
    std::vector<double> wavelengths_;  // reused from UV scan to UV scan
    std::vector<double> signals_;
};

}  // namespace vemo
