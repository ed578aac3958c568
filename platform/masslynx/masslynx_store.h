// The reading side of the substitute store: one open SQLite file of a raw directory, with the small
// tables held in memory and the arrays read on demand. Readers opened on one another share a Store;
// a Store is used from one thread at a time.
#pragma once

#include "platform/masslynx/masslynx_ccs.h"
#include "platform/masslynx/masslynx_lock_mass_state.h"
#include "platform/masslynx/masslynx_operation.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace masslynx {

// A failure inside the library, carrying the code the C function returns.
class LibraryError : public std::runtime_error {
public:
    LibraryError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

struct FunctionInfo {
    int type = 0;
    int ionMode = 0;
    bool continuum = false;
    float startTime = 0.0f;
    float endTime = 0.0f;
    bool lockMassApplies = true;                       // its m/z follow lock-mass correction
    std::vector<std::pair<float, float>> massRanges;   // (low, high)
    std::vector<std::pair<float, float>> transitions;  // MRM (precursor, product)
    std::vector<float> retentionTimes;                 // one per scan
    std::vector<int> itemCodes;                        // ascending
    std::map<int, std::optional<std::string>> itemDefaults;
    std::vector<float> driftTimes;  // one per drift bin
};

struct LockMassRecord {
    bool canCorrect = false;
    double reference = 0.0;        // measured m/z of the lock-mass compound in the uncorrected data
    bool storedCorrected = false;  // the stored m/z already carry a correction ...
    double appliedLockMass = 0.0;  // ... by appliedLockMass / reference
};

struct Failure {
    Operation operation;
    std::optional<int> readerKind;
    std::optional<int> function;
    std::optional<int> scan;
    std::optional<int> driftBin;
    int code = 0;
    std::string message;
};

// A column of a stepped row: absent (SQL NULL) or `bytes` bytes at `data`.
struct Blob {
    const void* data = nullptr;
    std::size_t bytes = 0;
    bool present = false;
};

// One row of a prepared statement; the statement is reset when the row goes away, so the row's blobs
// are valid only as long as the row object lives.
class StoreRow {
public:
    StoreRow(StoreRow&& other) noexcept;
    StoreRow(const StoreRow&) = delete;
    StoreRow& operator=(const StoreRow&) = delete;
    StoreRow& operator=(StoreRow&&) = delete;
    ~StoreRow();

    bool found() const { return found_; }
    Blob blob(int column) const;
    long long integer(int column) const;

private:
    friend class Store;
    StoreRow(sqlite3_stmt* statement, bool found) : statement_(statement), found_(found) {}
    sqlite3_stmt* statement_;
    bool found_;
};

class Store {
public:
    // Opens the store of `rawDirectory`; throws LibraryError saying what is missing or wrong.
    static std::shared_ptr<Store> open(const std::string& rawDirectory);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const std::string& storePath() const { return storePath_; }

    int functionCount() const { return static_cast<int>(functions_.size()); }
    // Each of these throws LibraryError(MASSLYNX_OUT_OF_RANGE) for an index the store does not hold.
    const FunctionInfo& function(int function) const;
    void checkScan(int function, int scan) const;
    void checkDriftBin(int function, int bin) const;
    const std::optional<std::string>& functionTypeText(int type) const;
    const std::optional<std::string>& ionModeText(int mode) const;

    // The item's name; no text when the store names none.
    std::optional<std::string> scanItemName(int code) const;
    // The item's value in one scan, falling back to the function's default for the item.
    std::optional<std::string> scanItemValue(int function, int scan, int code);
    char itemDelimiter() const { return itemDelimiter_; }

    int channelCount() const { return static_cast<int>(channelDescriptions_.size()); }
    const std::optional<std::string>& channelDescription(int channel) const;

    const LockMassRecord& lockMass() const { return lockMass_; }
    LockMassState& lockMassState() const { return *lockMassState_; }
    const std::optional<CcsCalibration>& ccs() const { return ccs_; }

    // The failure the store injects for this call, if any.
    const Failure* failureFor(Operation operation, int readerKind, int function = -1, int scan = -1,
                              int driftBin = -1) const;

    // Array rows (columns in the order named).
    StoreRow scanRow(int function, int scan);                // masses, intensities, flags
    StoreRow driftScanRow(int function, int scan, int bin);  // mass_indices, intensities, flags
    StoreRow massScaleRow(int function, int scan);           // index_offset, masses
    StoreRow transitionRow(int function, int transition);    // times, intensities
    StoreRow channelRow(int channel);                        // times, samples

private:
    explicit Store(std::string storePath);
    void load(const std::string& directory);
    void loadInfo();
    void loadVocabularies();
    void loadFunctions();
    void loadScans();
    void loadFunctionDetails();
    void loadChannels();
    void loadLockMassAndCcs();
    void loadFailures();
    void prepareArrayStatements();
    sqlite3_stmt* prepare(const char* sql);
    [[noreturn]] void fail(const std::string& what) const;
    StoreRow step(sqlite3_stmt* statement, std::initializer_list<int> keys);

    std::string storePath_;
    sqlite3* db_ = nullptr;
    std::string acquisitionId_;
    char itemDelimiter_ = ',';
    std::map<int, std::optional<std::string>> functionTypes_;
    std::map<int, std::optional<std::string>> ionModes_;
    std::map<int, std::optional<std::string>> itemNames_;
    std::vector<FunctionInfo> functions_;
    std::vector<std::optional<std::string>> channelDescriptions_;
    LockMassRecord lockMass_;
    std::shared_ptr<LockMassState> lockMassState_;
    std::optional<CcsCalibration> ccs_;
    std::vector<Failure> failures_;
    bool operationFails_[operationCount] = {};
    std::vector<sqlite3_stmt*> statements_;
    sqlite3_stmt* itemValueStatement_ = nullptr;
    sqlite3_stmt* scanStatement_ = nullptr;
    sqlite3_stmt* driftScanStatement_ = nullptr;
    sqlite3_stmt* massScaleStatement_ = nullptr;
    sqlite3_stmt* transitionStatement_ = nullptr;
    sqlite3_stmt* channelStatement_ = nullptr;
};

}  // namespace masslynx
