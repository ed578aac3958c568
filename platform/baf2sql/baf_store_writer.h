// The writing side of a BAF acquisition for this build: the array store `analysis.baf` and its cache
// `analysis.sqlite`, written row by row so that generators can stream spectra of any size. Array ids
// are handed out from 1 in order. Both files are written under a ".partial" name and replace older
// ones only when finish() succeeds. A request the cache could not hold (a repeated spectrum id) throws
// std::invalid_argument; a failure to write a file throws std::runtime_error naming it.
#pragma once

#include "platform/baf2sql/baf_store_format.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

struct sqlite3;
struct sqlite3_stmt;

namespace baf2sql {

// A row of AcquisitionKeys: the cache's own codes (Polarity 0 positive, 1 negative; MsLevel 0 for MS).
struct AcquisitionKey {
    int polarity = 0;
    int scanMode = 0;
    int acquisitionMode = 0;
    int msLevel = 0;
};

// A row of Spectra; an absent array id is SQL NULL.
struct CacheSpectrum {
    int64_t id = 0;
    double rt = 0.0;  // seconds
    int64_t acquisitionKey = 0;
    std::optional<uint64_t> profileMzId;
    std::optional<uint64_t> profileIntensityId;
    std::optional<uint64_t> lineMzId;
    std::optional<uint64_t> lineIntensityId;
};

class StoreWriter {
public:
    // Starts the two files in `directory`, which must exist.
    explicit StoreWriter(const std::string& directory);
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Stores `count` values and answers the new array's id.
    uint64_t addArray(const double* values, std::size_t count);
    // The id of the AcquisitionKeys row with these codes, added on first use (ids from 1).
    int64_t acquisitionKeyId(const AcquisitionKey& key);
    void addSpectrum(const CacheSpectrum& spectrum);
    void addStep(int64_t targetSpectrum, int number, double mass);
    void addFailure(const InjectedFailure& failure);

    // Commits both files and puts them in place.
    void finish();

private:
    struct File {
        std::string path;
        std::string partialPath;
        sqlite3* db = nullptr;
    };
    void start(File& file, const char* name, const char* schema);
    sqlite3_stmt* prepare(File& file, const char* sql);
    void execute(File& file, const char* sql);
    void step(File& file, sqlite3_stmt* statement);
    void close(File& file);
    [[noreturn]] void fail(const File& file, const std::string& what) const;

    File arrays_;
    File cache_;
    std::map<sqlite3_stmt*, File*> owners_;
    sqlite3_stmt* arrayInsert_ = nullptr;
    sqlite3_stmt* keyInsert_ = nullptr;
    sqlite3_stmt* spectrumInsert_ = nullptr;
    sqlite3_stmt* stepInsert_ = nullptr;
    sqlite3_stmt* failureInsert_ = nullptr;
    uint64_t nextArrayId_ = 1;
    std::string bytes_;  // an array's store bytes, reused from array to array
    std::map<std::tuple<int, int, int, int>, int64_t> keyIds_;
    std::set<int64_t> spectrumIds_;
    bool finished_ = false;
};

}  // namespace baf2sql
