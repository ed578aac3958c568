/*
 * Opens the SQLite substitute store inside a raw directory, checks it, and loads its small tables
 * (functions, scans, vocabularies, scan item defaults, analog channels, lock mass, CCS calibration
 * and injected failures) into memory under one read transaction that lasts as long as the Store.
 * Arrays of points are not loaded: prepared statements fetch them one row at a time, and each row
 * is handed out as a StoreRow that resets its statement when it is destroyed. The loaders run in a
 * fixed order because later ones check their rows against tables loaded earlier. Any problem is
 * thrown as a LibraryError carrying a MassLynxReturnCode.
 */
#include "platform/masslynx/masslynx_store.h"

#include "platform/masslynx/masslynx_raw.h"
#include "platform/masslynx/masslynx_store_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <initializer_list>

namespace masslynx {

namespace fs = std::filesystem;

namespace {

// SQL NULL becomes nullopt, which keeps it apart from empty text. The length comes from
// sqlite3_column_bytes, read after sqlite3_column_text as SQLite requires, so embedded zero bytes
// are kept.
std::optional<std::string> columnText(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// A NULL gives nullopt; loadFailures relies on this to treat empty columns as wildcards.
std::optional<int> columnOptionalInt(sqlite3_stmt* statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int(statement, column);
}

// Each character is passed to tolower as unsigned char, because a negative char value would be
// undefined behaviour there.
std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Files that MassLynx itself writes into a raw directory: their presence means the directory is real
// vendor data rather than one of ours without a store.
bool holdsVendorFiles(const fs::path& directory)
{
    std::error_code error;
    // An unreadable directory, or an error partway through the listing, ends the loop, and what is
    // left unseen counts as holding no vendor files.
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = lowerCase(it->path().filename().string());
        // The comparison ignores case; for example "_FUNC001.DAT" becomes "_func001.dat", which
        // starts with "_func" and ends with ".dat".
        if (name == "_header.txt" || name == "_functns.inf" ||
            (name.rfind("_func", 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".dat"))
            return true;
    }
    return false;
}

// The message depends on whether vendor files are present: either it explains that real MassLynx
// data needs the vendor library, or it says how to write a store into this same directory.
std::string missingStoreMessage(const std::string& directory)
{
    const std::string store = MASSLYNX_STORE_FILE_NAME;
    if (holdsVendorFiles(directory))
        return "MassLynx raw directory " + directory + " has no substitute store " + store +
               ": it holds files written by MassLynx itself, which only the Waters MassLynx library reads, "
               "and this build does not include that library; convert an exported copy, or write a readable "
               "directory with: ventrel-fixture masslynx DESCRIPTION.json OUT.raw";
    return "MassLynx raw directory " + directory + " has no substitute store " + store +
           "; write one with: ventrel-fixture masslynx DESCRIPTION.json " + directory;
}

}  // namespace

// ---- StoreRow ----

StoreRow::StoreRow(StoreRow&& other) noexcept : statement_(other.statement_), found_(other.found_)
{
    // The source gives up its statement, so its destructor does not reset a statement that this
    // row is still reading.
    other.statement_ = nullptr;
}

// Resetting ends the row so the statement can be bound and stepped again by the next read; a row
// whose statement was never found or was moved away does nothing.
StoreRow::~StoreRow()
{
    if (statement_)
        sqlite3_reset(statement_);
}

// A missing row and a NULL column both give a Blob with present false. The data pointer points
// into SQLite's buffer, so it is valid only while this row lives.
Blob StoreRow::blob(int column) const
{
    Blob result;
    if (!found_ || sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return result;
    result.present = true;
    result.data = sqlite3_column_blob(statement_, column);
    result.bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement_, column));
    return result;
}

// A missing row reads as 0, so callers must check found() when 0 is a real value.
long long StoreRow::integer(int column) const
{
    return found_ ? sqlite3_column_int64(statement_, column) : 0;
}

// ---- Store ----

std::shared_ptr<Store> Store::open(const std::string& rawDirectory)
{
    if (rawDirectory.empty())
        throw LibraryError(MASSLYNX_INVALID_ARGUMENT, "no MassLynx raw directory given");
    std::error_code error;
    const fs::path directory(rawDirectory);
    // The error code is ignored on purpose: a path that cannot be examined has status not_found,
    // and the exists check below reports it.
    const fs::file_status status = fs::status(directory, error);
    if (!fs::exists(status))
        throw LibraryError(MASSLYNX_NO_STORE, "MassLynx raw directory not found: " + rawDirectory);
    if (!fs::is_directory(status))
        throw LibraryError(MASSLYNX_NO_STORE,
                           "not a MassLynx raw directory: " + rawDirectory + " is a file, not a directory");
    const fs::path storeFile = directory / MASSLYNX_STORE_FILE_NAME;
    // If the check itself fails, exists returns false and the store counts as missing.
    if (!fs::exists(storeFile, error))
        throw LibraryError(MASSLYNX_NO_STORE, missingStoreMessage(rawDirectory));

    std::shared_ptr<Store> store(new Store(storeFile.string()));
    // The canonical form makes different spellings of one directory give the same lock-mass key;
    // if it cannot be computed, the text as given is used.
    const fs::path canonical = fs::weakly_canonical(directory, error);
    // If load throws, the shared_ptr drops the Store here, and its destructor finalizes whatever
    // statements were prepared and closes the database.
    store->load(error ? rawDirectory : canonical.string());
    return store;
}

Store::Store(std::string storePath) : storePath_(std::move(storePath)) {}

// Every statement is finalized before the close, because sqlite3_close refuses to close a
// connection that still has statements.
Store::~Store()
{
    for (sqlite3_stmt* statement : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// Always throws, so callers such as step need no return after calling it.
void Store::fail(const std::string& what) const
{
    throw LibraryError(MASSLYNX_BAD_STORE, "MassLynx substitute store " + storePath_ + ": " + what);
}

// Each statement that prepares successfully is recorded in statements_, so the destructor
// finalizes it. A failed attempt is finalized at once before the throw.
sqlite3_stmt* Store::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(std::string("cannot be read (") + sqlite3_errmsg(db_) + ")");
    }
    statements_.push_back(statement);
    return statement;
}

void Store::load(const std::string& directory)
{
    // SQLite gives back a handle even when opening fails; db_ is null only if memory ran out, and
    // that is the case the message names.
    if (sqlite3_open_v2(storePath_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        fail(std::string("cannot be opened (") + (db_ ? sqlite3_errmsg(db_) : "out of memory") + ")");
    // One read transaction for the store's life: outside a transaction every statement takes and drops
    // the file lock and looks for a journal, some ten system calls per scan read.
    if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(std::string("cannot be read (") + sqlite3_errmsg(db_) + ")");
    // Vocabularies must be loaded before functions, which check their type and ion mode against
    // them; functions must come before scans and details, which index functions_. The array
    // statements are prepared last.
    loadInfo();
    loadVocabularies();
    loadFunctions();
    loadScans();
    loadFunctionDetails();
    loadChannels();
    loadLockMassAndCcs();
    loadFailures();
    prepareArrayStatements();

    // When the stored data is already corrected, the factor is the applied lock mass over the
    // reference; for example 500.5 / 500.0 = 1.001. Otherwise it is 1.
    double storedFactor = 1.0;
    if (lockMass_.storedCorrected)
        storedFactor = lockMass_.appliedLockMass / lockMass_.reference;
    // The key joins the directory and the acquisition id with a newline, so readers opened on the
    // same directory and acquisition pass the same key to lockMassStateFor.
    lockMassState_ = lockMassStateFor(directory + '\n' + acquisitionId_, storedFactor, lockMass_.storedCorrected);
}

void Store::loadInfo()
{
    // NULL keys or values become empty text, and a repeated key keeps its last value. A missing
    // "format" key is inserted as empty, so it fails the format check.
    sqlite3_stmt* statement = prepare("SELECT key, value FROM store_info");
    std::map<std::string, std::string> info;
    while (sqlite3_step(statement) == SQLITE_ROW)
        info[columnText(statement, 0).value_or("")] = columnText(statement, 1).value_or("");
    if (info["format"] != storeFormatName)
        fail("not a MassLynx substitute store (store_info names format '" + info["format"] + "')");
    // The version is compared as text, so "03" does not match version 3.
    if (info["version"] != std::to_string(storeFormatVersion))
        fail("store version " + info["version"] + " is not supported (this library reads version " +
             std::to_string(storeFormatVersion) + ")");
    acquisitionId_ = info["acquisition_id"];
    // Without an item_delimiter entry the default is used; an entry that is present must be
    // exactly one character, and an empty one is rejected.
    if (info.count("item_delimiter")) {
        if (info["item_delimiter"].size() != 1)
            fail("item_delimiter must be one character, not '" + info["item_delimiter"] + "'");
        itemDelimiter_ = info["item_delimiter"][0];
    } else {
        itemDelimiter_ = defaultItemDelimiter;
    }
}

void Store::loadVocabularies()
{
    // A NULL text is kept as nullopt. A known type without text therefore differs from an unknown
    // type, which the text lookups report as OUT_OF_RANGE.
    sqlite3_stmt* types = prepare("SELECT type, text FROM function_types");
    while (sqlite3_step(types) == SQLITE_ROW)
        functionTypes_[sqlite3_column_int(types, 0)] = columnText(types, 1);
    sqlite3_stmt* modes = prepare("SELECT mode, text FROM ion_modes");
    while (sqlite3_step(modes) == SQLITE_ROW)
        ionModes_[sqlite3_column_int(modes, 0)] = columnText(modes, 1);
    sqlite3_stmt* names = prepare("SELECT code, name FROM scan_item_names");
    while (sqlite3_step(names) == SQLITE_ROW)
        itemNames_[sqlite3_column_int(names, 0)] = columnText(names, 1);
}

void Store::loadFunctions()
{
    // Sorting by function lets the counter check reject gaps and duplicates; for example the
    // numbers 0, 1, 3 fail at 3, where 2 was expected.
    sqlite3_stmt* statement = prepare(
        "SELECT function, type, ion_mode, continuum, start_time, end_time, lock_mass_applies "
        "FROM functions ORDER BY function");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int number = sqlite3_column_int(statement, 0);
        if (number != functionCount())
            fail("functions are not numbered 0, 1, 2, ... (function " + std::to_string(number) + " where " +
                 std::to_string(functionCount()) + " was expected)");
        FunctionInfo info;
        info.type = sqlite3_column_int(statement, 1);
        info.ionMode = sqlite3_column_int(statement, 2);
        info.continuum = sqlite3_column_int(statement, 3) != 0;
        info.startTime = static_cast<float>(sqlite3_column_double(statement, 4));
        info.endTime = static_cast<float>(sqlite3_column_double(statement, 5));
        info.lockMassApplies = sqlite3_column_int(statement, 6) != 0;
        if (!functionTypes_.count(info.type))
            fail("function " + std::to_string(number) + " has type " + std::to_string(info.type) +
                 ", which function_types does not hold");
        if (!ionModes_.count(info.ionMode))
            fail("function " + std::to_string(number) + " has ion mode " + std::to_string(info.ionMode) +
                 ", which ion_modes does not hold");
        functions_.push_back(std::move(info));
    }
}

void Store::loadScans()
{
    // The sort order and the counter check make a scan number equal to its index in
    // retentionTimes. The scan arrays are fetched later through scanStatement_.
    sqlite3_stmt* statement = prepare("SELECT function, scan, retention_time FROM scans ORDER BY function, scan");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const int function = sqlite3_column_int(statement, 0);
        const int scan = sqlite3_column_int(statement, 1);
        if (function < 0 || function >= functionCount())
            fail("scan " + std::to_string(scan) + " belongs to function " + std::to_string(function) +
                 ", which the functions table does not hold");
        std::vector<float>& times = functions_[function].retentionTimes;
        if (scan != static_cast<int>(times.size()))
            fail("scans of function " + std::to_string(function) + " are not numbered 0, 1, 2, ... (scan " +
                 std::to_string(scan) + " where " + std::to_string(times.size()) + " was expected)");
        times.push_back(static_cast<float>(sqlite3_column_double(statement, 2)));
    }
}

void Store::loadFunctionDetails()
{
    // Rows numbered per function from 0, in the order of the statement.
    auto loadNumbered = [this](const char* sql, const char* what, auto&& add) {
        sqlite3_stmt* statement = prepare(sql);
        std::vector<int> next(functions_.size(), 0);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const int function = sqlite3_column_int(statement, 0);
            const int index = sqlite3_column_int(statement, 1);
            if (function < 0 || function >= functionCount())
                fail(std::string(what) + " of unknown function " + std::to_string(function));
            if (index != next[function]++)
                fail(std::string(what) + " of function " + std::to_string(function) + " are not numbered 0, 1, 2, ...");
            add(functions_[function], statement);
        }
    };
    loadNumbered("SELECT function, range_index, low, high FROM mass_ranges ORDER BY function, range_index",
                 "mass ranges", [](FunctionInfo& info, sqlite3_stmt* row) {
                     info.massRanges.emplace_back(static_cast<float>(sqlite3_column_double(row, 2)),
                                                  static_cast<float>(sqlite3_column_double(row, 3)));
                 });
    // Only the precursor and product m/z are kept here; the same table's arrays are read on demand
    // by transitionRow.
    loadNumbered("SELECT function, transition, precursor, product FROM mrm_transitions ORDER BY function, transition",
                 "MRM transitions", [](FunctionInfo& info, sqlite3_stmt* row) {
                     info.transitions.emplace_back(static_cast<float>(sqlite3_column_double(row, 2)),
                                                   static_cast<float>(sqlite3_column_double(row, 3)));
                 });
    loadNumbered("SELECT function, bin, drift_time FROM drift_bins ORDER BY function, bin", "drift bins",
                 [](FunctionInfo& info, sqlite3_stmt* row) {
                     info.driftTimes.push_back(static_cast<float>(sqlite3_column_double(row, 2)));
                 });

    // Scan item codes are not numbered; itemCodes keeps them in ascending code order, as the SQL
    // sorts them.
    sqlite3_stmt* items =
        prepare("SELECT function, code, default_value FROM function_scan_items ORDER BY function, code");
    while (sqlite3_step(items) == SQLITE_ROW) {
        const int function = sqlite3_column_int(items, 0);
        if (function < 0 || function >= functionCount())
            fail("scan items of unknown function " + std::to_string(function));
        const int code = sqlite3_column_int(items, 1);
        functions_[function].itemCodes.push_back(code);
        // The default is what scanItemValue returns when scan_item_values has no row for a scan; a
        // NULL default means no text.
        functions_[function].itemDefaults[code] = columnText(items, 2);
    }
}

void Store::loadChannels()
{
    sqlite3_stmt* statement = prepare("SELECT channel, description FROM analog_channels ORDER BY channel");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (sqlite3_column_int(statement, 0) != channelCount())
            fail("analog channels are not numbered 0, 1, 2, ...");
        channelDescriptions_.push_back(columnText(statement, 1));
    }
}

void Store::loadLockMassAndCcs()
{
    // The lock_mass table is optional: with no row, lockMass_ keeps its initial values. More than
    // one row is an error.
    sqlite3_stmt* lock = prepare("SELECT can_correct, reference, stored_corrected, applied_lock_mass FROM lock_mass");
    if (sqlite3_step(lock) == SQLITE_ROW) {
        lockMass_.canCorrect = sqlite3_column_int(lock, 0) != 0;
        lockMass_.reference = sqlite3_column_double(lock, 1);
        lockMass_.storedCorrected = sqlite3_column_int(lock, 2) != 0;
        lockMass_.appliedLockMass = sqlite3_column_double(lock, 3);
        if (sqlite3_step(lock) == SQLITE_ROW)
            fail("lock_mass holds more than one row");
        // The test !(x > 0.0) rejects zero, negative values and NaN alike; reference is later used
        // as a divisor in load.
        if ((lockMass_.canCorrect || lockMass_.storedCorrected) && !(lockMass_.reference > 0.0))
            fail("lock_mass needs a positive reference m/z");
        if (lockMass_.storedCorrected && !(lockMass_.appliedLockMass > 0.0))
            fail("lock_mass says the data is corrected but gives no positive applied_lock_mass");
    }
    // The calibration is optional; with no row, ccs_ is not assigned.
    sqlite3_stmt* ccs = prepare("SELECT coefficient, exponent, edc, gas_mass FROM ccs_calibration");
    if (sqlite3_step(ccs) == SQLITE_ROW) {
        CcsCalibration calibration;
        calibration.coefficient = sqlite3_column_double(ccs, 0);
        calibration.exponent = sqlite3_column_double(ccs, 1);
        calibration.edc = sqlite3_column_double(ccs, 2);
        calibration.gasMass = sqlite3_column_double(ccs, 3);
        ccs_ = calibration;
        if (sqlite3_step(ccs) == SQLITE_ROW)
            fail("ccs_calibration holds more than one row");
    }
}

// Rows are read in rowid order, so when several rows match, failureFor returns the earliest.
void Store::loadFailures()
{
    sqlite3_stmt* statement =
        prepare("SELECT operation, reader_kind, function, scan, drift_bin, code, message FROM failures ORDER BY rowid");
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string name = columnText(statement, 0).value_or("");
        const std::optional<Operation> operation = operationFromName(name);
        if (!operation)
            fail("failures names the unknown operation '" + name + "'");
        // A NULL reader kind, function, scan or drift bin becomes nullopt, which failureFor treats
        // as matching any value.
        Failure failure{*operation,
                        columnOptionalInt(statement, 1),
                        columnOptionalInt(statement, 2),
                        columnOptionalInt(statement, 3),
                        columnOptionalInt(statement, 4),
                        sqlite3_column_int(statement, 5),
                        columnText(statement, 6).value_or("")};
        // A failure row must give a non-zero code, because 0 is the success return.
        if (failure.code == 0)
            fail("failures gives code 0 for " + name + ", but 0 means success");
        // This per-operation flag lets failureFor return at once for operations that have no
        // failure rows.
        operationFails_[static_cast<int>(*operation)] = true;
        failures_.push_back(std::move(failure));
    }
}

void Store::prepareArrayStatements()
{
    // These statements are prepared once and reused by every read through step; StoreRow resets
    // each one after use.
    itemValueStatement_ = prepare("SELECT value FROM scan_item_values WHERE function = ?1 AND scan = ?2 AND code = ?3");
    scanStatement_ = prepare("SELECT masses, intensities, flags FROM scans WHERE function = ?1 AND scan = ?2");
    driftScanStatement_ = prepare(
        "SELECT mass_indices, intensities, flags FROM drift_scans WHERE function = ?1 AND scan = ?2 AND bin = ?3");
    massScaleStatement_ = prepare("SELECT index_offset, masses FROM mass_scales WHERE function = ?1 AND scan = ?2");
    transitionStatement_ =
        prepare("SELECT times, intensities FROM mrm_transitions WHERE function = ?1 AND transition = ?2");
    channelStatement_ = prepare("SELECT times, samples FROM analog_channels WHERE channel = ?1");
}

// The keys are bound to ?1, ?2, ... in the order given. On success, the statement stays positioned
// on its row until the returned StoreRow is destroyed, so a second read on the same statement must
// wait until then.
StoreRow Store::step(sqlite3_stmt* statement, std::initializer_list<int> keys)
{
    int index = 1;
    for (int key : keys)
        sqlite3_bind_int(statement, index++, key);
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW)
        return StoreRow(statement, true);
    if (result == SQLITE_DONE)
        return StoreRow(statement, false);
    const std::string message = sqlite3_errmsg(db_);
    // The statement is reset before the throw, because no StoreRow exists to reset it.
    sqlite3_reset(statement);
    fail("read failed (" + message + ")");
}

// The single bounds check for function numbers; the scan, drift-bin and transition checks go
// through it, so an unknown function is reported before the scan or bin.
const FunctionInfo& Store::function(int function) const
{
    if (function < 0 || function >= functionCount())
        throw LibraryError(MASSLYNX_OUT_OF_RANGE, "function " + std::to_string(function) +
                                                      " does not exist (the acquisition has " +
                                                      std::to_string(functionCount()) + " functions)");
    return functions_[function];
}

void Store::checkScan(int function, int scan) const
{
    const std::size_t count = this->function(function).retentionTimes.size();
    if (scan < 0 || static_cast<std::size_t>(scan) >= count)
        throw LibraryError(MASSLYNX_OUT_OF_RANGE, "scan " + std::to_string(scan) + " of function " +
                                                      std::to_string(function) + " does not exist (it has " +
                                                      std::to_string(count) + " scans)");
}

void Store::checkDriftBin(int function, int bin) const
{
    const std::size_t count = this->function(function).driftTimes.size();
    if (bin < 0 || static_cast<std::size_t>(bin) >= count)
        throw LibraryError(MASSLYNX_OUT_OF_RANGE, "drift bin " + std::to_string(bin) + " of function " +
                                                      std::to_string(function) + " does not exist (it has " +
                                                      std::to_string(count) + " drift bins)");
}

// The reference points into functionTypes_ and stays valid as long as the Store does.
const std::optional<std::string>& Store::functionTypeText(int type) const
{
    const auto it = functionTypes_.find(type);
    if (it == functionTypes_.end())
        throw LibraryError(MASSLYNX_OUT_OF_RANGE, "unknown function type " + std::to_string(type));
    return it->second;
}

const std::optional<std::string>& Store::ionModeText(int mode) const
{
    const auto it = ionModes_.find(mode);
    if (it == ionModes_.end())
        throw LibraryError(MASSLYNX_OUT_OF_RANGE, "unknown ion mode " + std::to_string(mode));
    return it->second;
}

// Unlike function types and ion modes, an unknown item code is not an error: it gives nullopt.
std::optional<std::string> Store::scanItemName(int code) const
{
    const auto it = itemNames_.find(code);
    return it == itemNames_.end() ? std::nullopt : it->second;
}

// A value stored for this scan wins; otherwise the function's default is used, and nullopt results
// when neither exists.
std::optional<std::string> Store::scanItemValue(int function, int scan, int code)
{
    checkScan(function, scan);
    {
        const StoreRow row = step(itemValueStatement_, {function, scan, code});
        if (row.found())
            return columnText(itemValueStatement_, 0);
    }
    const auto& defaults = functions_[function].itemDefaults;
    const auto it = defaults.find(code);
    return it == defaults.end() ? std::nullopt : it->second;
}

const std::optional<std::string>& Store::channelDescription(int channel) const
{
    if (channel < 0 || channel >= channelCount())
        throw LibraryError(MASSLYNX_OUT_OF_RANGE, "analog channel " + std::to_string(channel) +
                                                      " does not exist (the acquisition has " +
                                                      std::to_string(channelCount()) + " channels)");
    return channelDescriptions_[channel];
}

// Unset fields of a failure match any value. For example, a row giving only function 1 fails that
// operation for every scan, bin and reader kind of function 1.
const Failure* Store::failureFor(Operation operation, int readerKind, int function, int scan, int driftBin) const
{
    if (!operationFails_[static_cast<int>(operation)])
        return nullptr;
    auto matches = [](const std::optional<int>& wanted, int actual) { return !wanted || *wanted == actual; };
    for (const Failure& failure : failures_) {
        if (failure.operation == operation && matches(failure.readerKind, readerKind) &&
            matches(failure.function, function) && matches(failure.scan, scan) && matches(failure.driftBin, driftBin))
            return &failure;
    }
    return nullptr;
}

// An existing scan with no row in the table gives a StoreRow whose found() is false, not an error.
StoreRow Store::scanRow(int function, int scan)
{
    checkScan(function, scan);
    return step(scanStatement_, {function, scan});
}

StoreRow Store::driftScanRow(int function, int scan, int bin)
{
    checkScan(function, scan);
    checkDriftBin(function, bin);
    return step(driftScanStatement_, {function, scan, bin});
}

StoreRow Store::massScaleRow(int function, int scan)
{
    checkScan(function, scan);
    return step(massScaleStatement_, {function, scan});
}

// Transition numbers are checked against the transitions loaded for this function before the
// arrays are fetched.
StoreRow Store::transitionRow(int function, int transition)
{
    const std::size_t count = this->function(function).transitions.size();
    if (transition < 0 || static_cast<std::size_t>(transition) >= count)
        throw LibraryError(MASSLYNX_OUT_OF_RANGE, "MRM transition " + std::to_string(transition) + " of function " +
                                                      std::to_string(function) + " does not exist (it has " +
                                                      std::to_string(count) + " transitions)");
    return step(transitionStatement_, {function, transition});
}

StoreRow Store::channelRow(int channel)
{
    // channelDescription is called only for its range check; its result is discarded.
    channelDescription(channel);
    return step(channelStatement_, {channel});
}

}  // namespace masslynx
