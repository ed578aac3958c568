/*
 * Writes the two files of an acquisition, each as a ".partial" SQLite file inside one open
 * transaction. The arrays file gets arrays and injected failures, and the cache file gets
 * acquisition keys, spectra and steps, all through statements prepared once. owners_ ties each
 * statement to its file so that one file can be closed on its own. Only finish writes the format
 * mark, commits, and renames both files over their final names. A writer destroyed before finish
 * succeeds deletes whatever partial files remain.
 */
#include "platform/baf2sql/baf_store_writer.h"

#include "platform/little_endian_values.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

namespace baf2sql {

namespace fs = std::filesystem;

namespace {

// An id is bound as SQLite's signed 64-bit integer, and an absent id is bound as NULL.
void bindOptionalId(sqlite3_stmt* statement, int index, const std::optional<uint64_t>& id)
{
    if (id)
        sqlite3_bind_int64(statement, index, static_cast<sqlite3_int64>(*id));
    else
        sqlite3_bind_null(statement, index);
}

}  // namespace

StoreWriter::StoreWriter(const std::string& directory)
{
    std::error_code error;
    // The error_code overload turns an unreadable path into false instead of an exception.
    if (!fs::is_directory(fs::u8path(directory), error))
        throw std::runtime_error("'" + directory + "' is not a directory");
    try {
        start(arrays_, (fs::u8path(directory) / kBafFileName).u8string().c_str(), arrayStoreSchemaSql());
        start(cache_, (fs::u8path(directory) / kCacheFileName).u8string().c_str(), cacheSchemaSql());
        arrayInsert_ = prepare(arrays_, "INSERT INTO arrays (id, doubles) VALUES (?1, ?2)");
        failureInsert_ = prepare(arrays_, "INSERT INTO failures (operation, array_id, message) VALUES (?1, ?2, ?3)");
        keyInsert_ = prepare(cache_,
                             "INSERT INTO AcquisitionKeys (Id, Polarity, ScanMode, AcquisitionMode, MsLevel) "
                             "VALUES (?1, ?2, ?3, ?4, ?5)");
        spectrumInsert_ = prepare(cache_,
                                  "INSERT INTO Spectra (Id, Rt, AcquisitionKey, ProfileMzId, ProfileIntensityId, "
                                  "LineMzId, LineIntensityId) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        stepInsert_ = prepare(cache_, "INSERT INTO Steps (TargetSpectrum, Number, Mass) VALUES (?1, ?2, ?3)");
    } catch (...) {
        // The destructor does not run after a throwing constructor, so both files are closed here;
        // their ".partial" files stay on disk.
        close(arrays_);
        close(cache_);
        throw;
    }
}

StoreWriter::~StoreWriter()
{
    close(arrays_);
    close(cache_);
    // An unfinished write deletes its partial files, and any earlier analysis.baf or
    // analysis.sqlite is left untouched.
    if (!finished_) {
        std::error_code error;
        fs::remove(fs::u8path(arrays_.partialPath), error);
        fs::remove(fs::u8path(cache_.partialPath), error);
    }
}

void StoreWriter::fail(const File& file, const std::string& what) const
{
    throw std::runtime_error("'" + file.partialPath + "' " + what);
}

void StoreWriter::start(File& file, const char* path, const char* schema)
{
    file.path = path;
    file.partialPath = file.path + ".partial";
    std::error_code error;
    // Deleting a leftover partial file first matters: its tables would make the CREATE statements
    // of the schema fail.
    fs::remove(fs::u8path(file.partialPath), error);
    if (sqlite3_open_v2(file.partialPath.c_str(), &file.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        fail(file, std::string("cannot be created (") + (file.db ? sqlite3_errmsg(file.db) : "out of memory") + ")");
    // Nobody reads the file before it is renamed into place, so it needs no journal.
    execute(file, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN");
    execute(file, schema);
}

void StoreWriter::execute(File& file, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(file.db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : sqlite3_errmsg(file.db);
        // The message from sqlite3_exec is allocated by SQLite and has to be released with
        // sqlite3_free.
        sqlite3_free(message);
        fail(file, "cannot be written (" + reason + ")");
    }
}

sqlite3_stmt* StoreWriter::prepare(File& file, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file.db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        fail(file, std::string("cannot be written (") + sqlite3_errmsg(file.db) + ")");
    }
    // owners_ records which file owns the statement, so close finalizes only that file's
    // statements.
    owners_[statement] = &file;
    return statement;
}

void StoreWriter::step(File& file, sqlite3_stmt* statement)
{
    const int result = sqlite3_step(statement);
    // The reset and clearing of bindings happen whatever the result, so no SQLITE_STATIC pointer
    // to the caller's values or to bytes_ stays bound once the call returns.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (result != SQLITE_DONE)
        fail(file, std::string("cannot be written (") + sqlite3_errmsg(file.db) + ")");
}

void StoreWriter::close(File& file)
{
    for (auto it = owners_.begin(); it != owners_.end();) {
        if (it->second == &file) {
            sqlite3_finalize(it->first);
            it = owners_.erase(it);
        } else {
            ++it;
        }
    }
    sqlite3_close(file.db);
    file.db = nullptr;
}

uint64_t StoreWriter::addArray(const double* values, std::size_t count)
{
    // The id is used up even when the insert fails, so ids run 1, 2, 3 in the order of the calls.
    const uint64_t id = nextArrayId_++;
    sqlite3_bind_int64(arrayInsert_, 1, static_cast<sqlite3_int64>(id));
    if (standin::hostIsLittleEndian() && count > 0) {
        // The caller's memory is bound without a copy; this is sound only because step runs before
        // the function returns.
        sqlite3_bind_blob64(arrayInsert_, 2, values, count * sizeof(double), SQLITE_STATIC);
    } else {
        // The store keeps little-endian values; an empty array is an empty BLOB, not NULL.
        standin::encodeLittleEndian(values, count, bytes_);
        sqlite3_bind_blob64(arrayInsert_, 2, bytes_.data(), bytes_.size(), SQLITE_STATIC);
    }
    step(arrays_, arrayInsert_);
    return id;
}

int64_t StoreWriter::acquisitionKeyId(const AcquisitionKey& key)
{
    const auto codes = std::make_tuple(key.polarity, key.scanMode, key.acquisitionMode, key.msLevel);
    const auto found = keyIds_.find(codes);
    if (found != keyIds_.end())
        return found->second;
    // Ids follow the order of first use: a first key gets 1, a new second key gets 2, and
    // repeating the first gives 1 again with no insert.
    const auto id = static_cast<int64_t>(keyIds_.size() + 1);
    sqlite3_bind_int64(keyInsert_, 1, id);
    sqlite3_bind_int(keyInsert_, 2, key.polarity);
    sqlite3_bind_int(keyInsert_, 3, key.scanMode);
    sqlite3_bind_int(keyInsert_, 4, key.acquisitionMode);
    sqlite3_bind_int(keyInsert_, 5, key.msLevel);
    step(cache_, keyInsert_);
    // Recorded only after a successful insert, so a failed insert is tried again with the same id
    // next time.
    keyIds_.emplace(codes, id);
    return id;
}

void StoreWriter::addSpectrum(const CacheSpectrum& spectrum)
{
    // The id is recorded before the insert runs, so a repeat is refused even after a failed write.
    if (!spectrumIds_.insert(spectrum.id).second)
        throw std::invalid_argument("spectrum id " + std::to_string(spectrum.id) + " is given twice");
    sqlite3_bind_int64(spectrumInsert_, 1, spectrum.id);
    sqlite3_bind_double(spectrumInsert_, 2, spectrum.rt);
    sqlite3_bind_int64(spectrumInsert_, 3, spectrum.acquisitionKey);
    bindOptionalId(spectrumInsert_, 4, spectrum.profileMzId);
    bindOptionalId(spectrumInsert_, 5, spectrum.profileIntensityId);
    bindOptionalId(spectrumInsert_, 6, spectrum.lineMzId);
    bindOptionalId(spectrumInsert_, 7, spectrum.lineIntensityId);
    step(cache_, spectrumInsert_);
}

void StoreWriter::addStep(int64_t targetSpectrum, int number, double mass)
{
    sqlite3_bind_int64(stepInsert_, 1, targetSpectrum);
    sqlite3_bind_int(stepInsert_, 2, number);
    sqlite3_bind_double(stepInsert_, 3, mass);
    // A repeated (TargetSpectrum, Number) pair breaks the table's primary key, and step then
    // throws runtime_error.
    step(cache_, stepInsert_);
}

void StoreWriter::addFailure(const InjectedFailure& failure)
{
    // The same rule ArrayStore::loadFailures enforces, so the store written here can be read back.
    if (failure.arrayId && !operationTakesArray(failure.operation))
        throw std::invalid_argument(std::string("a failure of ") + operationName(failure.operation) +
                                    " cannot name an array");
    // Operation names are static strings and can be bound without a copy; the message is copied
    // because SQLITE_TRANSIENT is used.
    sqlite3_bind_text(failureInsert_, 1, operationName(failure.operation), -1, SQLITE_STATIC);
    bindOptionalId(failureInsert_, 2, failure.arrayId);
    sqlite3_bind_text(failureInsert_, 3, failure.message.c_str(), -1, SQLITE_TRANSIENT);
    step(arrays_, failureInsert_);
}

void StoreWriter::finish()
{
    if (finished_)
        return;
    // The format mark is written only here, so a store with the mark has always been finished.
    const std::string info = std::string("INSERT INTO store_info (key, value) VALUES ('format', '") + kStoreFormat +
                             "'), ('version', '" + std::to_string(kStoreVersion) + "')";
    execute(arrays_, info.c_str());
    // Each file is committed and closed before any rename, so only complete files are moved into
    // place.
    for (File* file : {&arrays_, &cache_}) {
        execute(*file, "COMMIT");
        close(*file);
    }
    for (File* file : {&arrays_, &cache_}) {
        std::error_code error;
        // The rename replaces an existing file of the final name; if it fails, finished_ stays
        // false and the destructor deletes whatever partial files remain.
        fs::rename(fs::u8path(file->partialPath), fs::u8path(file->path), error);
        if (error)
            throw std::runtime_error("'" + file->path + "' cannot be written (" + error.message() + ")");
    }
    finished_ = true;
}

}  // namespace baf2sql
