/*
 * Reads a raw file's data from an SQLite store through one read-only SqliteConnection. The
 * constructor checks the store_info format and version, loads the acquisition counts and the
 * scripted failures, and prepares one lookup statement per kind of data. Each later read first
 * throws any scripted failure for its operation and number. It then steps the lookup by key and
 * decodes the BLOB columns into arrays. Errors from SQLite itself become vemo::Exception carrying
 * SQLite's message, and malformed content becomes Abort saying the store is damaged.
 */
#include "platform/vemo/thermo_store_source.h"

#include "platform/little_endian_values.h"
#include "platform/vemo/thermo_store_schema.h"
#include "platform/vemo/vemo_codes.h"
#include "platform/vemo/vemo_exceptions.h"

#include <sqlite3.h>

namespace vemo {

namespace {

// The column order here fixes the indices readMSScan uses, from 0 for ms_level through 21 for
// centroid_intensity; adding or moving a column means renumbering them there.
const char* const kSelectMSScan =
    "SELECT ms_level, low_mz, high_mz, retention_time, polarity, analyzer, ionization, scan_type, activation, "
    "data_kind, precursor_mz, collision_energy, has_precursor_list, in_source, precursor_mzs, collision_energies, "
    "window_chunk, isolation_offset, mz, intensity, centroid_mz, centroid_intensity FROM ms_scans WHERE number = ?";
const char* const kSelectUVScan = "SELECT time, wavelengths, signals FROM uv_scans WHERE number = ?";
const char* const kSelectAnalogTrace = "SELECT times, samples FROM analog_traces WHERE channel = ?";

// Resets a stepped statement when the row has been read, whichever way the reading ends.
class RowScope {
public:
    explicit RowScope(sqlite3_stmt* statement) : statement_(statement) {}
    ~RowScope() { sqlite3_reset(statement_); }
    RowScope(const RowScope&) = delete;
    RowScope& operator=(const RowScope&) = delete;

private:
    sqlite3_stmt* statement_;
};

bool isNull(sqlite3_stmt* statement, int column)
{
    return sqlite3_column_type(statement, column) == SQLITE_NULL;
}

// A text column as a string; NULL (which a hand-edited store may hold anywhere) reads as empty.
std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? text : std::string();
}

}  // namespace

ThermoStoreSource::ThermoStoreSource(const std::string& path) : path_(path)
{
    // Order matters here: the format check runs before any statement that names a scan table is
    // prepared, so an unrelated SQLite file is reported as not a store rather than as the wrong
    // version.
    if (!connection_.open(path, SQLITE_OPEN_READONLY))
        failReading("cannot be opened");
    checkFormat();
    readAcquisition();
    // Loaded before the open check below and before any read, since throwInjectedFailure searches
    // only failures_.
    readFailures();
    selectMSScan_ = prepare(kSelectMSScan);
    selectUVScan_ = prepare(kSelectUVScan);
    selectAnalogTrace_ = prepare(kSelectAnalogTrace);
    // An open failure is matched with number 0, so only a row whose number is NULL or 0 fires
    // here.
    throwInjectedFailure(StoreOperation::Open, 0);
}

void ThermoStoreSource::failReading(const std::string& what) const
{
    throw Exception("Thermo substitute store " + path_ + " " + what + ": " + connection_.errorMessage());
}

void ThermoStoreSource::failContent(const std::string& what) const
{
    // Content errors carry no SQLite message, because the database was read without error and the
    // data itself is at fault.
    throw Abort("Thermo substitute store " + path_ + " is damaged: " + what);
}

sqlite3_stmt* ThermoStoreSource::prepare(const char* sql)
{
    sqlite3_stmt* statement = connection_.prepare(sql);
    // Preparing fails, among other causes, when a table or column the statement names is absent,
    // which is why the message points at the store version.
    if (!statement)
        failReading("cannot be read as a store of version " + std::to_string(kStoreVersion));
    return statement;
}

bool ThermoStoreSource::stepRow(sqlite3_stmt* statement, int key)
{
    // The reset before binding clears whatever the statement's previous use left behind. On
    // SQLITE_ROW the statement stays on that row for the caller, who holds a RowScope to reset it.
    sqlite3_reset(statement);
    sqlite3_bind_int(statement, 1, key);
    const int result = sqlite3_step(statement);
    if (result == SQLITE_ROW)
        return true;
    if (result != SQLITE_DONE)
        failReading("cannot be read");
    // No row means the key has no entry, which the callers report as a scan that cannot be
    // produced or as an empty trace.
    sqlite3_reset(statement);
    return false;
}

void ThermoStoreSource::checkFormat()
{
    sqlite3_stmt* info = prepare("SELECT key, value FROM store_info");
    RowScope scope(info);
    std::string format;
    std::string version;
    int result;
    // Every row is scanned; a missing format or version row leaves its string empty, and the
    // comparisons below then fail.
    while ((result = sqlite3_step(info)) == SQLITE_ROW) {
        const std::string key = columnText(info, 0);
        if (key == "format")
            format = columnText(info, 1);
        else if (key == "version")
            version = columnText(info, 1);
    }
    if (result != SQLITE_DONE)
        failReading("cannot be read");
    if (format != kStoreFormat)
        throw Exception(path_ +
                        " is an SQLite file but not a Thermo substitute store (docs/internals/thermo-store.md)");
    // The version is compared as text, so a stored 1 passes while 01 or 1.0 is refused.
    if (version != std::to_string(kStoreVersion))
        throw Exception("Thermo substitute store " + path_ + " has version " + version + "; this build reads version " +
                        std::to_string(kStoreVersion) + " (rebuild it with ventrel-fixture thermo)");
}

void ThermoStoreSource::readAcquisition()
{
    sqlite3_stmt* acquisition = prepare("SELECT instrument_model, ms_scan_count, uv_scan_count FROM acquisition");
    RowScope scope(acquisition);
    if (sqlite3_step(acquisition) != SQLITE_ROW)
        failContent("the acquisition table has no row");
    instrumentModel_ = sqlite3_column_int(acquisition, 0);
    msScanCount_ = sqlite3_column_int(acquisition, 1);
    uvScanCount_ = sqlite3_column_int(acquisition, 2);
    // Zero counts are accepted and give a file with no scans of that kind.
    if (msScanCount_ < 0 || uvScanCount_ < 0)
        failContent("negative scan count");
}

void ThermoStoreSource::readFailures()
{
    // Rowid order makes the earliest inserted matching row the one throwInjectedFailure throws; a
    // NULL number leaves the optional empty.
    sqlite3_stmt* failures = prepare("SELECT operation, number, message FROM failures ORDER BY rowid");
    RowScope scope(failures);
    int result;
    while ((result = sqlite3_step(failures)) == SQLITE_ROW) {
        Failure failure;
        failure.operation = columnText(failures, 0);
        if (!isNull(failures, 1))
            failure.number = sqlite3_column_int(failures, 1);
        failure.message = columnText(failures, 2);
        failures_.push_back(failure);
    }
    if (result != SQLITE_DONE)
        failReading("cannot be read");
}

void ThermoStoreSource::throwInjectedFailure(const char* operation, int number) const
{
    for (const Failure& failure : failures_) {
        // Example: a row (ms_scan, 7, msg) makes readMSScan(7) throw ThermoInterfaceException with
        // msg as its whole text, while readMSScan(8) goes on normally.
        if (failure.operation == operation && (!failure.number || *failure.number == number))
            throw ThermoInterfaceException(failure.message);
    }
}

void ThermoStoreSource::readArray(sqlite3_stmt* statement, int column, std::vector<double>& out,
                                  const std::string& what)
{
    const void* blob = sqlite3_column_blob(statement, column);
    const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    // A 24-byte BLOB gives three values, and a 20-byte one is rejected. A NULL column has zero
    // bytes and gives an empty array.
    if (bytes % 8 != 0)
        failContent(what + " is not an array of float64 values (" + std::to_string(bytes) + " bytes)");
    // Arrays are BLOBs of little-endian float64 values.
    out.resize(bytes / 8);
    standin::decodeLittleEndian(blob, out.size(), out.data());
}

bool ThermoStoreSource::readMSScan(int number, bool centroiding, MSScanRecord& scan)
{
    // Scripted failures are checked before the lookup, so one can fire even for a number that has
    // no row.
    throwInjectedFailure(StoreOperation::MSScan, number);
    if (!stepRow(selectMSScan_, number))
        return false;
    // Taken only after stepRow returns true, so the row stays current for the column reads and the
    // statement is reset however the reading ends, including a throw from readArray.
    RowScope scope(selectMSScan_);
    sqlite3_stmt* row = selectMSScan_;
    const std::string where = "MS scan " + std::to_string(number) + ": ";
    scan.msLevel = sqlite3_column_int(row, 0);
    scan.lowMz = sqlite3_column_double(row, 1);
    scan.highMz = sqlite3_column_double(row, 2);
    scan.retentionTime = sqlite3_column_double(row, 3);
    scan.polarity = sqlite3_column_int(row, 4);
    scan.analyzer = sqlite3_column_int(row, 5);
    scan.ionization = sqlite3_column_int(row, 6);
    scan.scanType = sqlite3_column_int(row, 7);
    scan.activation = sqlite3_column_int(row, 8);
    scan.dataKind = sqlite3_column_int(row, 9);
    scan.precursorMz = sqlite3_column_double(row, 10);
    scan.collisionEnergy = sqlite3_column_double(row, 11);
    scan.hasPrecursorList = sqlite3_column_int(row, 12) != 0;
    scan.inSource = sqlite3_column_int(row, 13) != 0;
    readArray(row, 14, scan.precursorMzs, where + "precursor_mzs");
    readArray(row, 15, scan.collisionEnergies, where + "collision_energies");
    scan.windowChunk = sqlite3_column_int(row, 16) != 0;
    scan.isolationOffset = sqlite3_column_double(row, 17);
    // The store keeps centroids of a profile scan for the library's centroiding switch: with it on they
    // are what the library hands out, as the vendor library hands its own peak list.
    const bool handCentroids = centroiding && scan.dataKind != DataKind::Centroid && !isNull(row, 20);
    if (handCentroids) {
        scan.dataKind = DataKind::Centroid;
        readArray(row, 20, scan.mz, where + "centroid_mz");
        // centroid_intensity may be NULL while centroid_mz is not; it then reads as empty, and
        // ThermoInterface::checkMSScan catches the length mismatch.
        readArray(row, 21, scan.intensity, where + "centroid_intensity");
    } else {
        readArray(row, 18, scan.mz, where + "mz");
        readArray(row, 19, scan.intensity, where + "intensity");
    }
    return true;
}

bool ThermoStoreSource::readUVScan(int number, UVScanRecord& scan)
{
    throwInjectedFailure(StoreOperation::UVScan, number);
    if (!stepRow(selectUVScan_, number))
        return false;
    RowScope scope(selectUVScan_);
    const std::string where = "UV scan " + std::to_string(number) + ": ";
    scan.time = sqlite3_column_double(selectUVScan_, 0);
    // The member buffers wavelengths_ and signals_ keep their storage from one call to the next;
    // the pairs are built from them below.
    readArray(selectUVScan_, 1, wavelengths_, where + "wavelengths");
    readArray(selectUVScan_, 2, signals_, where + "signals");
    if (wavelengths_.size() != signals_.size())
        failContent(where + std::to_string(wavelengths_.size()) + " wavelengths but " +
                    std::to_string(signals_.size()) + " signals");
    scan.points.resize(wavelengths_.size());
    for (std::size_t i = 0; i < wavelengths_.size(); ++i)
        scan.points[i] = {wavelengths_[i], signals_[i]};
    return true;
}

void ThermoStoreSource::readAnalogTrace(int channel, std::vector<double>& times, std::vector<double>& values)
{
    // The channel also serves as the number matched against analog_trace failure rows.
    throwInjectedFailure(StoreOperation::AnalogTrace, channel);
    // Cleared before the lookup so that an absent channel leaves both arrays empty, as the
    // interface promises.
    times.clear();
    values.clear();
    if (!stepRow(selectAnalogTrace_, channel))
        return;
    RowScope scope(selectAnalogTrace_);
    const std::string where = "analog channel " + std::to_string(channel) + ": ";
    readArray(selectAnalogTrace_, 0, times, where + "times");
    readArray(selectAnalogTrace_, 1, values, where + "samples");
}

}  // namespace vemo
