/*
 * Builds the substitute store in a sibling file named `path` plus ".partial", inside one
 * transaction opened by the constructor, and renames it onto `path` only after finish() has
 * committed and closed it. The constructor creates the schema and prepares four insert statements.
 * The add methods check their input, bind it and run one insert each, while the MS and UV counters
 * number scans from 1. finish() then writes the store information and the acquisition row from
 * those counters. A throwing constructor, or destruction without a successful finish(), closes the
 * connection and deletes the partial file.
 */
#include "platform/vemo/thermo_store_writer.h"

#include "platform/little_endian_values.h"
#include "platform/vemo/thermo_store_schema.h"
#include "platform/vemo/vemo_codes.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace vemo {

namespace fs = std::filesystem;

namespace {

void requireFinite(const std::vector<double>& values, const std::string& what)
{
    // An empty vector passes; NaN and both infinities are rejected.
    for (double v : values) {
        if (!std::isfinite(v))
            throw std::invalid_argument(what + " holds a value that is not a finite number");
    }
}

void requireSameLength(const std::vector<double>& a, const std::vector<double>& b, const std::string& what)
{
    // Only the counts are compared, and the message names them, e.g. "MS scan 3: 5 m/z values but
    // 4 intensities".
    if (a.size() != b.size())
        throw std::invalid_argument(what + ": " + std::to_string(a.size()) + " m/z values but " +
                                    std::to_string(b.size()) + " intensities");
}

}  // namespace

ThermoStoreWriter::ThermoStoreWriter(const std::string& path) : path_(path), partialPath_(path + ".partial")
{
    std::error_code error;
    // Clears a partial file left by an earlier writer for the same path; the error is ignored, so
    // a missing file is not a failure.
    fs::remove(partialPath_, error);
    if (!connection_.open(partialPath_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        fail("cannot create it (" + connection_.errorMessage() + ")");
    try {
        // A half-written file is deleted, never read, so the journal buys nothing.
        execute("PRAGMA journal_mode = OFF");
        execute("PRAGMA synchronous = OFF");
        // Every insert until the COMMIT in finish() belongs to this one transaction.
        execute("BEGIN");
        execute(thermoStoreSchemaSql());
        insertMSScan_ = prepare(
            "INSERT INTO ms_scans (number, ms_level, low_mz, high_mz, retention_time, polarity, analyzer, ionization, "
            "scan_type, activation, data_kind, precursor_mz, collision_energy, has_precursor_list, in_source, "
            "precursor_mzs, collision_energies, window_chunk, isolation_offset, mz, intensity, centroid_mz, "
            "centroid_intensity) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
            "?18, ?19, ?20, ?21, ?22, ?23)");
        insertUVScan_ = prepare("INSERT INTO uv_scans (number, time, wavelengths, signals) VALUES (?1, ?2, ?3, ?4)");
        insertAnalogTrace_ = prepare("INSERT INTO analog_traces (channel, times, samples) VALUES (?1, ?2, ?3)");
        insertFailure_ = prepare("INSERT INTO failures (operation, number, message) VALUES (?1, ?2, ?3)");
    } catch (...) {
        // No half-built file is left behind when the schema or a statement cannot be set up; the
        // original exception is then rethrown.
        discard();
        throw;
    }
}

ThermoStoreWriter::~ThermoStoreWriter()
{
    // Without a successful finish() the partial file is deleted and any older file at `path` is
    // left untouched.
    if (!finished_)
        discard();
}

void ThermoStoreWriter::discard()
{
    connection_.close();
    std::error_code error;
    fs::remove(partialPath_, error);
}

void ThermoStoreWriter::fail(const std::string& what) const
{
    // Each write failure names the final path, not the partial one.
    throw std::runtime_error("Thermo substitute store " + path_ + ": " + what);
}

sqlite3_stmt* ThermoStoreWriter::prepare(const char* sql)
{
    sqlite3_stmt* statement = connection_.prepare(sql);
    // A null statement means SQLite rejected the SQL, and connection_ holds the reason.
    if (!statement)
        fail("cannot prepare a statement (" + connection_.errorMessage() + ")");
    return statement;
}

void ThermoStoreWriter::execute(const char* sql)
{
    if (!connection_.execute(sql))
        fail("cannot write (" + connection_.errorMessage() + ")");
}

void ThermoStoreWriter::run(sqlite3_stmt* statement, const char* what)
{
    const int result = sqlite3_step(statement);
    // An insert returns no row, so anything other than SQLITE_DONE is a failure.
    if (result != SQLITE_DONE)
        fail(std::string("cannot write ") + what + " (" + connection_.errorMessage() + ")");
    // Resetting and clearing lets the statement be reused. Clearing also leaves a parameter that
    // the next call does not bind as NULL, which is how optional columns get stored.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void ThermoStoreWriter::bindArray(sqlite3_stmt* statement, int index, const std::vector<double>& values)
{
    // blob_ is overwritten on each call. SQLITE_TRANSIENT makes SQLite copy the bytes at once, so
    // the next array may reuse blob_ before the statement runs.
    standin::encodeLittleEndian(values.data(), values.size(), blob_);
    sqlite3_bind_blob64(statement, index, blob_.data(), blob_.size(), SQLITE_TRANSIENT);
}

int ThermoStoreWriter::addMSScan(const MSScanRecord& scan, const std::optional<StoredCentroids>& centroids)
{
    // The counter only grows after the insert succeeds, so a rejected scan does not use up a
    // number. With two scans stored, this call is scan 3, and after a throw the next call is scan
    // 3 again.
    const int number = msScanCount_ + 1;
    const std::string where = "MS scan " + std::to_string(number);
    requireSameLength(scan.mz, scan.intensity, where);
    requireFinite(scan.mz, where + " m/z");
    requireFinite(scan.intensity, where + " intensity");
    if (centroids) {
        // Centroids are only accepted for a profile scan.
        if (scan.dataKind == DataKind::Centroid)
            throw std::invalid_argument(where + " holds peaks already; centroids go with profile scans only");
        requireSameLength(centroids->mz, centroids->intensity, where + " centroids");
        requireFinite(centroids->mz, where + " centroid m/z");
        requireFinite(centroids->intensity, where + " centroid intensity");
    }
    sqlite3_stmt* s = insertMSScan_;
    sqlite3_bind_int(s, 1, number);
    sqlite3_bind_int(s, 2, scan.msLevel);
    sqlite3_bind_double(s, 3, scan.lowMz);
    sqlite3_bind_double(s, 4, scan.highMz);
    sqlite3_bind_double(s, 5, scan.retentionTime);
    sqlite3_bind_int(s, 6, scan.polarity);
    sqlite3_bind_int(s, 7, scan.analyzer);
    sqlite3_bind_int(s, 8, scan.ionization);
    sqlite3_bind_int(s, 9, scan.scanType);
    sqlite3_bind_int(s, 10, scan.activation);
    sqlite3_bind_int(s, 11, scan.dataKind);
    sqlite3_bind_double(s, 12, scan.precursorMz);
    sqlite3_bind_double(s, 13, scan.collisionEnergy);
    sqlite3_bind_int(s, 14, scan.hasPrecursorList ? 1 : 0);
    sqlite3_bind_int(s, 15, scan.inSource ? 1 : 0);
    bindArray(s, 16, scan.precursorMzs);
    bindArray(s, 17, scan.collisionEnergies);
    sqlite3_bind_int(s, 18, scan.windowChunk ? 1 : 0);
    sqlite3_bind_double(s, 19, scan.isolationOffset);
    bindArray(s, 20, scan.mz);
    bindArray(s, 21, scan.intensity);
    // Without centroids, parameters 22 and 23 stay NULL because run() cleared the previous
    // bindings.
    if (centroids) {
        bindArray(s, 22, centroids->mz);
        bindArray(s, 23, centroids->intensity);
    }
    run(s, where.c_str());
    return ++msScanCount_;
}

int ThermoStoreWriter::addUVScan(const UVScanRecord& scan)
{
    const int number = uvScanCount_ + 1;
    // The points are split into two parallel arrays held in member vectors, so their storage is
    // reused from scan to scan.
    wavelengths_.clear();
    signals_.clear();
    for (const auto& point : scan.points) {
        wavelengths_.push_back(point.first);
        signals_.push_back(point.second);
    }
    const std::string where = "UV scan " + std::to_string(number);
    requireFinite(wavelengths_, where + " wavelengths");
    requireFinite(signals_, where + " signals");
    sqlite3_bind_int(insertUVScan_, 1, number);
    sqlite3_bind_double(insertUVScan_, 2, scan.time);
    bindArray(insertUVScan_, 3, wavelengths_);
    bindArray(insertUVScan_, 4, signals_);
    run(insertUVScan_, where.c_str());
    return ++uvScanCount_;
}

void ThermoStoreWriter::addAnalogTrace(int channel, const std::vector<double>& times,
                                       const std::vector<double>& samples)
{
    const std::string where = "analog channel " + std::to_string(channel);
    if (channel < 0)
        throw std::invalid_argument(where + ": channels are numbered from 0");
    // The set rejects a second trace for the same channel before anything is written.
    if (!channels_.insert(channel).second)
        throw std::invalid_argument(where + " is given twice");
    requireFinite(times, where + " times");
    requireFinite(samples, where + " samples");
    sqlite3_bind_int(insertAnalogTrace_, 1, channel);
    bindArray(insertAnalogTrace_, 2, times);
    bindArray(insertAnalogTrace_, 3, samples);
    run(insertAnalogTrace_, where.c_str());
}

void ThermoStoreWriter::addFailure(const std::string& operation, std::optional<int> number, const std::string& message)
{
    const char* const known[] = {StoreOperation::Open, StoreOperation::MSScan, StoreOperation::UVScan,
                                 StoreOperation::AnalogTrace};
    // Matching is by string content against the four StoreOperation names; anything else is
    // rejected before anything is written.
    bool isKnown = false;
    for (const char* name : known)
        isKnown = isKnown || operation == name;
    if (!isKnown)
        throw std::invalid_argument("unknown operation '" + operation +
                                    "' (expected open, ms_scan, uv_scan or analog_trace)");
    sqlite3_bind_text(insertFailure_, 1, operation.c_str(), -1, SQLITE_TRANSIENT);
    // Without a number, parameter 2 stays NULL, meaning every call of the operation.
    if (number)
        sqlite3_bind_int(insertFailure_, 2, *number);
    sqlite3_bind_text(insertFailure_, 3, message.c_str(), -1, SQLITE_TRANSIENT);
    run(insertFailure_, "a failure");
}

void ThermoStoreWriter::finish()
{
    // A second call does nothing.
    if (finished_)
        return;
    // These rows are written last, so they carry the final counts of scans added, missing scans
    // included.
    sqlite3_stmt* info = prepare("INSERT INTO store_info (key, value) VALUES (?1, ?2)");
    const std::pair<std::string, std::string> rows[] = {{"format", kStoreFormat},
                                                        {"version", std::to_string(kStoreVersion)}};
    for (const auto& row : rows) {
        sqlite3_bind_text(info, 1, row.first.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(info, 2, row.second.c_str(), -1, SQLITE_TRANSIENT);
        run(info, "the store information");
    }
    sqlite3_stmt* acquisition =
        prepare("INSERT INTO acquisition (instrument_model, ms_scan_count, uv_scan_count) VALUES (?1, ?2, ?3)");
    sqlite3_bind_int(acquisition, 1, instrumentModel_);
    sqlite3_bind_int(acquisition, 2, msScanCount_);
    sqlite3_bind_int(acquisition, 3, uvScanCount_);
    run(acquisition, "the acquisition");
    // Everything added since the constructor becomes durable here, in one step.
    execute("COMMIT");
    if (!connection_.close())
        fail("cannot close it");
    std::error_code error;
    // The rename replaces any older file at `path`. Until it succeeds, that older file is kept.
    fs::rename(partialPath_, path_, error);
    if (error)
        fail("cannot put it in place (" + error.message() + ")");
    // Set only after the rename, so the destructor discards the partial file after a failure at
    // any earlier step.
    finished_ = true;
}

}  // namespace vemo
