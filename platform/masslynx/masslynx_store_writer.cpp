/*
 * Builds a substitute store in a ".partial" file next to the final path, with every insert inside
 * one transaction. The constructor opens the file, creates the schema, writes the store
 * information and prepares one reused insert statement per table. The add and set methods check
 * the caller's data, throwing std::invalid_argument, then bind and step a statement; SQLite and
 * file errors throw std::runtime_error instead. Per-function counters number functions, scans,
 * bins, ranges and transitions in call order, so a function must be added before its scans, and a
 * scan or drift bin before the rows that refer to it. finish commits and renames the file into
 * place; a writer dropped before that deletes the partial file.
 */
#include "platform/masslynx/masslynx_store_writer.h"

#include "platform/little_endian_values.h"
#include "platform/masslynx/masslynx_raw.h"
#include "platform/masslynx/masslynx_store_schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace masslynx {

namespace fs = std::filesystem;

namespace {

// An identity for the acquisition, so that lock-mass state never carries over to a new store written
// at the same path.
std::string newAcquisitionId()
{
    // Four 32-bit draws, each printed as exactly eight hex digits ("%08x" pads, so a draw of 255
    // gives "000000ff"), make a 32-character id; part holds the eight digits plus the terminator.
    std::random_device device;
    std::string id;
    char part[9];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        id += part;
    }
    return id;
}

// Gives the element count, or "no" when the array is absent, so a refusal reads like "has 5 masses
// and no intensities".
template <typename T>
std::string describe(const std::optional<ArrayView<T>>& values)
{
    return values ? std::to_string(values->size) : std::string("no");
}

}  // namespace

// Any stale partial file from an earlier unfinished write is removed first, and its error is
// ignored through the error_code overload. The open then creates a fresh file.
StoreWriter::StoreWriter(const std::string& rawDirectory) : itemDelimiter_(defaultItemDelimiter)
{
    std::error_code error;
    if (!fs::is_directory(rawDirectory, error))
        throw std::runtime_error("not a directory: " + rawDirectory);
    storePath_ = (fs::path(rawDirectory) / MASSLYNX_STORE_FILE_NAME).string();
    partialPath_ = storePath_ + ".partial";
    fs::remove(partialPath_, error);
    // sqlite3_open_v2 leaves the handle null only when it could not allocate one, so that case
    // gets the "out of memory" text in place of sqlite3_errmsg.
    if (sqlite3_open_v2(partialPath_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        fail(std::string("cannot create it (") + (db_ ? sqlite3_errmsg(db_) : "out of memory") + ")");
    // A half-written file is deleted, never read, so the journal buys nothing.
    execute("PRAGMA journal_mode = OFF");
    // Syncs are skipped. A crash before finish leaves only the .partial file, and the next writer
    // for this directory removes it.
    execute("PRAGMA synchronous = OFF");
    // Everything from here to the COMMIT in finish is a single transaction, so nothing is
    // committed before finish.
    execute("BEGIN");
    execute(storeSchemaSql());

    // The format name, version and a fresh acquisition id are always written. The item_delimiter
    // row is added only in finish, and only when the delimiter is not the default.
    sqlite3_stmt* info = prepare("INSERT INTO store_info (key, value) VALUES (?1, ?2)");
    const std::pair<std::string, std::string> rows[] = {{"format", storeFormatName},
                                                        {"version", std::to_string(storeFormatVersion)},
                                                        {"acquisition_id", newAcquisitionId()}};
    // run resets the statement and clears its bindings after each step, so the one statement
    // serves all three rows.
    for (const auto& row : rows) {
        sqlite3_bind_text(info, 1, row.first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(info, 2, row.second.c_str(), -1, SQLITE_TRANSIENT);
        run(info, "store information");
    }

    // Each statement is prepared once and reused; prepare records it for finalizing. The INSERT OR
    // REPLACE statements let a repeated call for the same key overwrite the earlier row. The plain
    // INSERTs get keys from counters, so their keys do not repeat.
    insertType_ = prepare("INSERT INTO function_types (type, text) VALUES (?1, ?2)");
    insertIonMode_ = prepare("INSERT INTO ion_modes (mode, text) VALUES (?1, ?2)");
    insertFunction_ = prepare(
        "INSERT INTO functions (function, type, ion_mode, continuum, start_time, end_time, lock_mass_applies) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insertMassRange_ = prepare("INSERT INTO mass_ranges (function, range_index, low, high) VALUES (?1, ?2, ?3, ?4)");
    insertItemName_ = prepare("INSERT OR REPLACE INTO scan_item_names (code, name) VALUES (?1, ?2)");
    insertFunctionItem_ =
        prepare("INSERT OR REPLACE INTO function_scan_items (function, code, default_value) VALUES (?1, ?2, ?3)");
    insertScan_ = prepare(
        "INSERT INTO scans (function, scan, retention_time, masses, intensities, flags) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insertItemValue_ =
        prepare("INSERT OR REPLACE INTO scan_item_values (function, scan, code, value) VALUES (?1, ?2, ?3, ?4)");
    insertDriftBin_ = prepare("INSERT INTO drift_bins (function, bin, drift_time) VALUES (?1, ?2, ?3)");
    insertMassScale_ =
        prepare("INSERT OR REPLACE INTO mass_scales (function, scan, index_offset, masses) VALUES (?1, ?2, ?3, ?4)");
    insertDriftScan_ = prepare(
        "INSERT OR REPLACE INTO drift_scans (function, scan, bin, mass_indices, intensities, flags) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insertTransition_ = prepare(
        "INSERT INTO mrm_transitions (function, transition, precursor, product, times, intensities) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insertChannel_ =
        prepare("INSERT INTO analog_channels (channel, description, times, samples) VALUES (?1, ?2, ?3, ?4)");
    insertFailure_ = prepare(
        "INSERT INTO failures (operation, reader_kind, function, scan, drift_bin, code, message) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
}

// If finish has run, statements_ is empty and db_ is null, so this only finalizes and closes a
// writer that was abandoned. Its partial file is then deleted, so no half-written store stays
// behind.
StoreWriter::~StoreWriter()
{
    for (sqlite3_stmt* statement : statements_)
        sqlite3_finalize(statement);
    sqlite3_close(db_);
    if (!finished_) {
        std::error_code error;
        fs::remove(partialPath_, error);
    }
}

// Caller mistakes become std::invalid_argument without the store path. Storage failures go through
// fail, which names the store.
void StoreWriter::refuse(const std::string& what) const
{
    throw std::invalid_argument(what);
}

void StoreWriter::fail(const std::string& what) const
{
    throw std::runtime_error("MassLynx substitute store " + storePath_ + ": " + what);
}

// A failed prepare may still leave a statement, so it is finalized before throwing. Each
// successful statement is kept in statements_ so that finish or the destructor finalizes it.
sqlite3_stmt* StoreWriter::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(std::string("cannot prepare a statement (") + sqlite3_errmsg(db_) + ")");
    }
    statements_.push_back(statement);
    return statement;
}

// sqlite3_exec is used because it runs a whole multi-statement script, which the schema needs. Its
// message is copied and freed before the throw.
void StoreWriter::execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        fail("cannot write (" + text + ")");
    }
}

// The statement is reset and cleared before the result is checked, so it can be reused even after
// a failed step. An insert that succeeds returns SQLITE_DONE, never a row.
void StoreWriter::run(sqlite3_stmt* statement, const char* what)
{
    const int result = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result != SQLITE_DONE)
        fail(std::string("cannot write ") + what + " (" + sqlite3_errmsg(db_) + ")");
}

// Valid numbers run from 0 to functionCount() - 1; addFunction gives each new function the number
// functionCount().
void StoreWriter::checkFunction(int function) const
{
    if (function < 0 || function >= functionCount())
        refuse("function " + std::to_string(function) + " has not been added");
}

// addScan numbers scans of a function from 0 in call order, so a scan is valid once it has been
// added.
void StoreWriter::checkScan(int function, int scan) const
{
    checkFunction(function);
    if (scan < 0 || scan >= scanCounts_[function])
        refuse("scan " + std::to_string(scan) + " of function " + std::to_string(function) + " has not been added");
}

int StoreWriter::scanCount(int function) const
{
    checkFunction(function);
    return scanCounts_[function];
}

// The explicit length keeps embedded NUL bytes. Absent text binds SQL NULL, which stays apart from
// an empty string.
void StoreWriter::bindText(sqlite3_stmt* statement, int index, const std::optional<std::string>& text)
{
    if (text)
        sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    else
        sqlite3_bind_null(statement, index);
}

// Absent arrays bind NULL. One-byte elements are bound as they are. Wider elements are encoded in
// little-endian order into the member buffer blob_. SQLITE_TRANSIENT makes SQLite copy the bytes,
// so blob_ can be overwritten by the next array bound to the same row, as addScan does three
// times.
template <typename T>
void StoreWriter::bindArray(sqlite3_stmt* statement, int index, const std::optional<ArrayView<T>>& values)
{
    if (!values) {
        sqlite3_bind_null(statement, index);
        return;
    }
    // A null pointer would bind SQL NULL, so an empty array points at an empty buffer instead.
    static const char empty = 0;
    // Single-byte flags have no byte order, so they skip the encoding step.
    if constexpr (sizeof(T) == 1) {
        const void* data = values->size ? static_cast<const void*>(values->data) : &empty;
        sqlite3_bind_blob64(statement, index, data, values->size, SQLITE_TRANSIENT);
    } else {
        standin::encodeLittleEndian(values->data, values->size, blob_);
        sqlite3_bind_blob64(statement, index, blob_.empty() ? &empty : blob_.data(), blob_.size(), SQLITE_TRANSIENT);
    }
}

// The search is linear, and equal texts, including two absent ones, share a code. For example,
// type texts "MS", "MS/MS", "MS" get the codes 1, 2 and 1. Only a new text adds a row to the
// lookup table.
int StoreWriter::vocabularyCode(std::vector<std::optional<std::string>>& vocabulary, sqlite3_stmt* insert,
                                const std::optional<std::string>& text)
{
    // Codes are given in order of first use, from 1; they mean nothing beyond this store.
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        if (vocabulary[i] == text)
            return static_cast<int>(i) + 1;
    }
    vocabulary.push_back(text);
    const int code = static_cast<int>(vocabulary.size());
    sqlite3_bind_int(insert, 1, code);
    bindText(insert, 2, text);
    run(insert, "a vocabulary entry");
    return code;
}

// Any call marks item text as written, even one with absent text, and that locks the delimiter
// from then on.
void StoreWriter::checkItemText(const std::optional<std::string>& text, const std::string& what)
{
    // Values and names travel joined by the delimiter, so a delimiter inside one would split it.
    if (text && text->find(itemDelimiter_) != std::string::npos)
        refuse(what + " '" + *text + "' contains the item delimiter '" + std::string(1, itemDelimiter_) + "'");
    itemTextsWritten_ = true;
}

// Text written earlier was checked only against the old delimiter, so a change after that is
// refused. A delimiter that stays the default is never stored, because a reader falls back to the
// default.
void StoreWriter::setItemDelimiter(char delimiter)
{
    if (itemTextsWritten_)
        refuse("the item delimiter must be set before any scan-item text");
    if (delimiter == '\0')
        refuse("the item delimiter cannot be the NUL character");
    itemDelimiter_ = delimiter;
}

// Names are global, not per function, so no function is checked. Setting a code again replaces the
// earlier name.
void StoreWriter::setScanItemName(int code, const std::optional<std::string>& name)
{
    checkItemText(name, "the name of scan item " + std::to_string(code));
    sqlite3_bind_int(insertItemName_, 1, code);
    bindText(insertItemName_, 2, name);
    run(insertItemName_, "a scan-item name");
}

// The type and ion-mode texts are turned into lookup codes first, which may insert lookup rows.
// The per-function counters are added only after the function row is written, so a failed insert
// leaves no numbered function.
int StoreWriter::addFunction(const FunctionRecord& function)
{
    const int number = functionCount();
    sqlite3_bind_int(insertFunction_, 1, number);
    sqlite3_bind_int(insertFunction_, 2, vocabularyCode(functionTypes_, insertType_, function.typeText));
    sqlite3_bind_int(insertFunction_, 3, vocabularyCode(ionModes_, insertIonMode_, function.ionModeText));
    sqlite3_bind_int(insertFunction_, 4, function.continuum ? 1 : 0);
    sqlite3_bind_double(insertFunction_, 5, function.startTime);
    sqlite3_bind_double(insertFunction_, 6, function.endTime);
    sqlite3_bind_int(insertFunction_, 7, function.lockMassApplies ? 1 : 0);
    run(insertFunction_, "a function");
    scanCounts_.push_back(0);
    massRangeCounts_.push_back(0);
    binCounts_.push_back(0);
    transitionCounts_.push_back(0);
    functionItems_.emplace_back();
    return number;
}

// range_index counts from 0 per function in call order.
void StoreWriter::addMassRange(int function, float low, float high)
{
    checkFunction(function);
    sqlite3_bind_int(insertMassRange_, 1, function);
    sqlite3_bind_int(insertMassRange_, 2, massRangeCounts_[function]++);
    sqlite3_bind_double(insertMassRange_, 3, low);
    sqlite3_bind_double(insertMassRange_, 4, high);
    run(insertMassRange_, "a mass range");
}

// The code is recorded once per function, even when repeated, so that setScanItemValue can refuse
// undeclared codes. The stored default is replaced, so the last one given wins.
void StoreWriter::addFunctionScanItem(int function, int code, const std::optional<std::string>& defaultValue)
{
    checkFunction(function);
    checkItemText(defaultValue, "the value of scan item " + std::to_string(code));
    std::vector<int>& items = functionItems_[function];
    if (std::find(items.begin(), items.end(), code) == items.end())
        items.push_back(code);
    sqlite3_bind_int(insertFunctionItem_, 1, function);
    sqlite3_bind_int(insertFunctionItem_, 2, code);
    bindText(insertFunctionItem_, 3, defaultValue);
    run(insertFunctionItem_, "a scan item");
}

// The data is checked before anything is bound. Masses and intensities must be both present or
// both absent, with equal sizes. Flags need masses of the same count. The retention time must be
// finite. For example, 5 masses with 4 intensities is refused, and so are 5 flags with no masses.
// The scan number advances only after the row is written.
int StoreWriter::addScan(int function, float retentionTime, std::optional<ArrayView<float>> masses,
                         std::optional<ArrayView<float>> intensities, std::optional<ArrayView<std::uint8_t>> flags)
{
    checkFunction(function);
    const int scan = scanCounts_[function];
    const std::string what = "scan " + std::to_string(scan) + " of function " + std::to_string(function);
    if (masses.has_value() != intensities.has_value() || (masses && masses->size != intensities->size))
        refuse(what + " has " + describe(masses) + " masses and " + describe(intensities) + " intensities");
    if (flags && (!masses || flags->size != masses->size))
        refuse(what + " has " + describe(flags) + " flags for " + describe(masses) + " points");
    // std::isfinite rejects NaN and both infinities.
    if (!std::isfinite(retentionTime))
        refuse(what + " has no finite retention time");
    sqlite3_bind_int(insertScan_, 1, function);
    sqlite3_bind_int(insertScan_, 2, scan);
    sqlite3_bind_double(insertScan_, 3, retentionTime);
    bindArray(insertScan_, 4, masses);
    bindArray(insertScan_, 5, intensities);
    bindArray(insertScan_, 6, flags);
    run(insertScan_, "a scan");
    ++scanCounts_[function];
    return scan;
}

// The item must have been declared for this function through addFunctionScanItem. A second value
// for the same scan and code replaces the first.
void StoreWriter::setScanItemValue(int function, int scan, int code, const std::optional<std::string>& value)
{
    checkScan(function, scan);
    const std::vector<int>& items = functionItems_[function];
    if (std::find(items.begin(), items.end(), code) == items.end())
        refuse("scan item " + std::to_string(code) + " is not a scan item of function " + std::to_string(function));
    checkItemText(value, "the value of scan item " + std::to_string(code));
    sqlite3_bind_int(insertItemValue_, 1, function);
    sqlite3_bind_int(insertItemValue_, 2, scan);
    sqlite3_bind_int(insertItemValue_, 3, code);
    bindText(insertItemValue_, 4, value);
    run(insertItemValue_, "a scan-item value");
}

// Bins are numbered from 0 per function. The drift time is stored unchecked.
int StoreWriter::addDriftBin(int function, float driftTime)
{
    checkFunction(function);
    const int bin = binCounts_[function]++;
    sqlite3_bind_int(insertDriftBin_, 1, function);
    sqlite3_bind_int(insertDriftBin_, 2, bin);
    sqlite3_bind_double(insertDriftBin_, 3, driftTime);
    run(insertDriftBin_, "a drift bin");
    return bin;
}

// The scan must exist. The offset and masses are stored unchecked, and a second call for the same
// scan replaces the first.
void StoreWriter::setMassScale(int function, int scan, int indexOffset, std::optional<ArrayView<float>> masses)
{
    checkScan(function, scan);
    sqlite3_bind_int(insertMassScale_, 1, function);
    sqlite3_bind_int(insertMassScale_, 2, scan);
    sqlite3_bind_int(insertMassScale_, 3, indexOffset);
    bindArray(insertMassScale_, 4, masses);
    run(insertMassScale_, "a mass scale");
}

// The point count comes from whichever array is present, and flags must match it. For example, 4
// intensities with no mass indices and 4 flags is accepted, but 4 flags with neither array is
// refused as "4 flags for no points".
void StoreWriter::setDriftScan(int function, int scan, int bin, std::optional<ArrayView<std::int32_t>> massIndices,
                               std::optional<ArrayView<float>> intensities,
                               std::optional<ArrayView<std::uint8_t>> flags)
{
    checkScan(function, scan);
    if (bin < 0 || bin >= binCounts_[function])
        refuse("drift bin " + std::to_string(bin) + " of function " + std::to_string(function) + " has not been added");
    const std::string what = "drift bin " + std::to_string(bin) + " of scan " + std::to_string(scan) + " of function " +
                             std::to_string(function);
    // One array alone is allowed: the library then hands out the other as absent.
    if (massIndices && intensities && massIndices->size != intensities->size)
        refuse(what + " has " + describe(massIndices) + " mass indices and " + describe(intensities) + " intensities");
    const std::optional<std::size_t> points = massIndices   ? std::optional(massIndices->size)
                                              : intensities ? std::optional(intensities->size)
                                                            : std::nullopt;
    if (flags && (!points || flags->size != *points))
        refuse(what + " has " + describe(flags) + " flags for " + (points ? std::to_string(*points) : "no") +
               " points");
    sqlite3_bind_int(insertDriftScan_, 1, function);
    sqlite3_bind_int(insertDriftScan_, 2, scan);
    sqlite3_bind_int(insertDriftScan_, 3, bin);
    bindArray(insertDriftScan_, 4, massIndices);
    bindArray(insertDriftScan_, 5, intensities);
    bindArray(insertDriftScan_, 6, flags);
    run(insertDriftScan_, "a drift scan");
}

// Times and intensities must be both present or both absent, with equal sizes. The transition
// number advances only after the row is written.
int StoreWriter::addMrmTransition(int function, float precursor, float product, std::optional<ArrayView<float>> times,
                                  std::optional<ArrayView<float>> intensities)
{
    checkFunction(function);
    const int transition = transitionCounts_[function];
    if (times.has_value() != intensities.has_value() || (times && times->size != intensities->size))
        refuse("MRM transition " + std::to_string(transition) + " of function " + std::to_string(function) + " has " +
               describe(times) + " times and " + describe(intensities) + " intensities");
    sqlite3_bind_int(insertTransition_, 1, function);
    sqlite3_bind_int(insertTransition_, 2, transition);
    sqlite3_bind_double(insertTransition_, 3, precursor);
    sqlite3_bind_double(insertTransition_, 4, product);
    bindArray(insertTransition_, 5, times);
    bindArray(insertTransition_, 6, intensities);
    run(insertTransition_, "an MRM transition");
    ++transitionCounts_[function];
    return transition;
}

// Channels are numbered across the whole store, not per function, and the description may be
// absent.
int StoreWriter::addAnalogChannel(const std::optional<std::string>& description, std::optional<ArrayView<float>> times,
                                  std::optional<ArrayView<float>> samples)
{
    const int channel = channelCount_;
    if (times.has_value() != samples.has_value() || (times && times->size != samples->size))
        refuse("analog channel " + std::to_string(channel) + " has " + describe(times) + " times and " +
               describe(samples) + " samples");
    sqlite3_bind_int(insertChannel_, 1, channel);
    bindText(insertChannel_, 2, description);
    bindArray(insertChannel_, 3, times);
    bindArray(insertChannel_, 4, samples);
    run(insertChannel_, "an analog channel");
    ++channelCount_;
    return channel;
}

// The !(x > 0.0) checks also reject NaN. When neither flag is set the reference is stored as
// given. Because this runs once, the statement is prepared here, and prepare still tracks it for
// finalizing.
void StoreWriter::setLockMass(const LockMassRecord& lockMass)
{
    if (lockMassSet_)
        refuse("the lock-mass record is given twice");
    if ((lockMass.canCorrect || lockMass.storedCorrected) && !(lockMass.reference > 0.0))
        refuse("lock mass: a correctable or corrected acquisition needs a positive reference m/z");
    if (lockMass.storedCorrected && !(lockMass.appliedLockMass > 0.0))
        refuse("lock mass: corrected data needs the positive lock mass it was corrected with (applied_lock_mass)");
    sqlite3_stmt* insert = prepare(
        "INSERT INTO lock_mass (can_correct, reference, stored_corrected, applied_lock_mass) VALUES (?1, ?2, ?3, ?4)");
    sqlite3_bind_int(insert, 1, lockMass.canCorrect ? 1 : 0);
    sqlite3_bind_double(insert, 2, lockMass.reference);
    sqlite3_bind_int(insert, 3, lockMass.storedCorrected ? 1 : 0);
    sqlite3_bind_double(insert, 4, lockMass.appliedLockMass);
    run(insert, "the lock-mass record");
    lockMassSet_ = true;
}

// Only the gas mass is checked; the coefficient, exponent and edc are stored as given.
void StoreWriter::setCcsCalibration(const CcsCalibration& calibration)
{
    if (ccsSet_)
        refuse("the CCS calibration is given twice");
    if (!(calibration.gasMass > 0.0))
        refuse("the CCS calibration needs a positive gas mass");
    sqlite3_stmt* insert =
        prepare("INSERT INTO ccs_calibration (coefficient, exponent, edc, gas_mass) VALUES (?1, ?2, ?3, ?4)");
    sqlite3_bind_double(insert, 1, calibration.coefficient);
    sqlite3_bind_double(insert, 2, calibration.exponent);
    sqlite3_bind_double(insert, 3, calibration.edc);
    sqlite3_bind_double(insert, 4, calibration.gasMass);
    run(insert, "the CCS calibration");
    ccsSet_ = true;
}

// The code must be non-zero. Each key the failure names must be one that the operation takes
// according to operationKeys, and a reader kind must lie between MASSLYNX_SCAN_READER and
// MASSLYNX_ANALOG_READER. A key left out is stored as NULL.
void StoreWriter::addFailure(const Failure& failure)
{
    const char* name = operationName(failure.operation);
    if (failure.code == 0)
        refuse(std::string("the failure of ") + name + " needs a non-zero code (0 means success)");
    const OperationKeys keys = operationKeys(failure.operation);
    auto refuseKey = [&](const char* key) {
        refuse(std::string("the failure of ") + name + " names a " + key + ", but " + name + " takes none");
    };
    if (failure.function && !keys.function)
        refuseKey("function");
    if (failure.scan && !keys.scan)
        refuseKey("scan");
    if (failure.driftBin && !keys.driftBin)
        refuseKey("drift bin");
    if (failure.readerKind &&
        (*failure.readerKind < MASSLYNX_SCAN_READER || *failure.readerKind > MASSLYNX_ANALOG_READER))
        refuse(std::string("the failure of ") + name + " names reader kind " + std::to_string(*failure.readerKind) +
               ", which does not exist (kinds are 1 to 4)");
    auto bindOptional = [this](int index, const std::optional<int>& value) {
        if (value)
            sqlite3_bind_int(insertFailure_, index, *value);
        else
            sqlite3_bind_null(insertFailure_, index);
    };
    // SQLITE_STATIC suffices here because run steps and resets the statement within this call,
    // while name is still valid.
    sqlite3_bind_text(insertFailure_, 1, name, -1, SQLITE_STATIC);
    bindOptional(2, failure.readerKind);
    bindOptional(3, failure.function);
    bindOptional(4, failure.scan);
    bindOptional(5, failure.driftBin);
    sqlite3_bind_int(insertFailure_, 6, failure.code);
    bindText(insertFailure_, 7, failure.message);
    run(insertFailure_, "a failure");
}

// Calling finish a second time does nothing. finished_ is set only at the very end, so if any step
// throws, the destructor still deletes the partial file.
void StoreWriter::finish()
{
    if (finished_)
        return;
    if (itemDelimiter_ != defaultItemDelimiter) {
        sqlite3_stmt* info = prepare("INSERT INTO store_info (key, value) VALUES ('item_delimiter', ?1)");
        const std::string delimiter(1, itemDelimiter_);
        sqlite3_bind_text(info, 1, delimiter.c_str(), 1, SQLITE_TRANSIENT);
        run(info, "the item delimiter");
    }
    execute("COMMIT");
    for (sqlite3_stmt* statement : statements_)
        sqlite3_finalize(statement);
    statements_.clear();
    // Every statement is finalized first, because sqlite3_close refuses to close a connection that
    // still has open statements.
    if (sqlite3_close(db_) != SQLITE_OK)
        fail("cannot close it");
    // A null handle makes the destructor's sqlite3_close a no-op.
    db_ = nullptr;
    std::error_code error;
    // The rename is the only step that makes the store visible at its final path, and it replaces
    // any older file there.
    fs::rename(partialPath_, storePath_, error);
    if (error)
        fail("cannot put it in place (" + error.message() + ")");
    finished_ = true;
}

}  // namespace masslynx
