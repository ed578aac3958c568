// The writing side of the substitute store: builds the SQLite file of a raw directory row by row, so
// that generators can stream scans of any size. Numbers (functions, scans, bins, transitions,
// channels) are handed out in order from 0, which keeps every table the library reads contiguous.
// A request the library could not read back (a scan with more masses than intensities, a value holding
// the item delimiter, ...) throws std::invalid_argument saying what is wrong; a failure to write the
// file throws std::runtime_error naming it.
#pragma once

#include "platform/masslynx/masslynx_ccs.h"
#include "platform/masslynx/masslynx_store.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace masslynx {

// A borrowed array; std::nullopt in an argument stands for an absent array (SQL NULL).
template <typename T>
struct ArrayView {
    const T* data = nullptr;
    std::size_t size = 0;
    ArrayView() = default;
    ArrayView(const T* values, std::size_t count) : data(values), size(count) {}
    ArrayView(const std::vector<T>& values) : data(values.data()), size(values.size()) {}
};

struct FunctionRecord {
    std::optional<std::string> typeText = std::string("TOF MS");
    std::optional<std::string> ionModeText = std::string("ES+");
    bool continuum = false;
    float startTime = 0.0f;
    float endTime = 0.0f;
    bool lockMassApplies = true;
};

class StoreWriter {
public:
    // Starts the store of `rawDirectory`, which must exist. The file only replaces an older store
    // when finish() succeeds.
    explicit StoreWriter(const std::string& rawDirectory);
    ~StoreWriter();
    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // Before any scan-item value or name is written.
    void setItemDelimiter(char delimiter);
    void setScanItemName(int code, const std::optional<std::string>& name);

    int addFunction(const FunctionRecord& function);
    void addMassRange(int function, float low, float high);
    void addFunctionScanItem(int function, int code, const std::optional<std::string>& defaultValue);
    int addScan(int function, float retentionTime, std::optional<ArrayView<float>> masses,
                std::optional<ArrayView<float>> intensities, std::optional<ArrayView<std::uint8_t>> flags);
    // The item must be one of the function's scan items.
    void setScanItemValue(int function, int scan, int code, const std::optional<std::string>& value);

    int addDriftBin(int function, float driftTime);
    void setMassScale(int function, int scan, int indexOffset, std::optional<ArrayView<float>> masses);
    void setDriftScan(int function, int scan, int bin, std::optional<ArrayView<std::int32_t>> massIndices,
                      std::optional<ArrayView<float>> intensities, std::optional<ArrayView<std::uint8_t>> flags);

    int addMrmTransition(int function, float precursor, float product, std::optional<ArrayView<float>> times,
                         std::optional<ArrayView<float>> intensities);
    int addAnalogChannel(const std::optional<std::string>& description, std::optional<ArrayView<float>> times,
                         std::optional<ArrayView<float>> samples);

    void setLockMass(const LockMassRecord& lockMass);
    void setCcsCalibration(const CcsCalibration& calibration);
    void addFailure(const Failure& failure);

    int functionCount() const { return static_cast<int>(scanCounts_.size()); }
    int scanCount(int function) const;

    // Commits and puts the store in place.
    void finish();

private:
    sqlite3_stmt* prepare(const char* sql);
    void execute(const char* sql);
    void run(sqlite3_stmt* statement, const char* what);
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void refuse(const std::string& what) const;
    void checkFunction(int function) const;
    void checkScan(int function, int scan) const;
    int vocabularyCode(std::vector<std::optional<std::string>>& vocabulary, sqlite3_stmt* insert,
                       const std::optional<std::string>& text);
    void checkItemText(const std::optional<std::string>& text, const std::string& what);
    void bindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text);
    template <typename T>
    void bindArray(sqlite3_stmt* statement, int index, const std::optional<ArrayView<T>>& values);

    std::string storePath_;
    std::string partialPath_;
    sqlite3* db_ = nullptr;
    bool finished_ = false;
    char itemDelimiter_;
    bool itemTextsWritten_ = false;
    bool lockMassSet_ = false;
    bool ccsSet_ = false;
    std::vector<sqlite3_stmt*> statements_;
    std::vector<std::optional<std::string>> functionTypes_;  // code − 1 → text
    std::vector<std::optional<std::string>> ionModes_;
    std::vector<int> scanCounts_;
    std::vector<int> massRangeCounts_;
    std::vector<int> binCounts_;
    std::vector<int> transitionCounts_;
    std::vector<std::vector<int>> functionItems_;
    int channelCount_ = 0;
    std::string blob_;  // reused encoding buffer

    sqlite3_stmt* insertType_ = nullptr;
    sqlite3_stmt* insertIonMode_ = nullptr;
    sqlite3_stmt* insertFunction_ = nullptr;
    sqlite3_stmt* insertMassRange_ = nullptr;
    sqlite3_stmt* insertItemName_ = nullptr;
    sqlite3_stmt* insertFunctionItem_ = nullptr;
    sqlite3_stmt* insertScan_ = nullptr;
    sqlite3_stmt* insertItemValue_ = nullptr;
    sqlite3_stmt* insertDriftBin_ = nullptr;
    sqlite3_stmt* insertMassScale_ = nullptr;
    sqlite3_stmt* insertDriftScan_ = nullptr;
    sqlite3_stmt* insertTransition_ = nullptr;
    sqlite3_stmt* insertChannel_ = nullptr;
    sqlite3_stmt* insertFailure_ = nullptr;
};

}  // namespace masslynx
