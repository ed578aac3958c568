/*
 * Loads the acquisition's SQLite metadata into memory in one pass. A read-only Database wrapper
 * prepares each query and hands every row to a callback. The constructor fills the GlobalMetadata
 * key/value map and the frame records, and reads the two calibration tables, when present, by
 * column name into maps keyed by Id. Afterwards lookups need no database, and each converter is
 * built either from its calibration row or from the GlobalMetadata acquisition ranges, depending
 * on whether its table existed.
 */
#include "platform/timsdata/tdf_metadata.h"

#include "platform/timsdata/tdf_error.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace timsdata {

namespace {

// A read-only connection that closes itself; every failure names the file.
class Database {
public:
    explicit Database(const std::string& path) : path_(path)
    {
        // sqlite would report a missing file only as "unable to open database file"; say what is wrong.
        std::FILE* probe = std::fopen(path.c_str(), "rb");
        if (!probe)
            throw TdfError("cannot open '" + path + "': " + std::strerror(errno));
        std::fclose(probe);
        // The handle is closed even when opening fails, so that nothing leaks; db_ stays null only
        // when sqlite could not allocate it.
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw TdfError("cannot open '" + path + "': " + reason);
        }
    }
    // The connection lives exactly as long as this object, so a thrown TdfError anywhere in the
    // constructor's queries still closes it.
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The table name is bound as a parameter instead of pasted into the SQL text; any returned row
    // means the table exists.
    bool hasTable(const std::string& table)
    {
        bool found = false;
        forEachRow(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", [&](sqlite3_stmt*) { found = true; },
            table);
        return found;
    }

    // Runs `sql` (with `parameter` bound to its one placeholder, if any) and hands each row to `onRow`.
    void forEachRow(const std::string& sql, const std::function<void(sqlite3_stmt*)>& onRow,
                    const std::string& parameter = std::string())
    {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK)
            throw TdfError("cannot read '" + path_ + "': " + sqlite3_errmsg(db_) + " (in: " + sql + ")");
        // From here on the statement is finalized on every path, including the throws below.
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> statement(raw, sqlite3_finalize);
        // The parameter is bound only when the SQL has a placeholder; SQLITE_TRANSIENT makes
        // sqlite take its own copy of the text.
        if (sqlite3_bind_parameter_count(raw) > 0)
            sqlite3_bind_text(raw, 1, parameter.c_str(), -1, SQLITE_TRANSIENT);
        int status;
        while ((status = sqlite3_step(raw)) == SQLITE_ROW)
            onRow(raw);
        // A step ending in anything but SQLITE_DONE throws, even after some rows were delivered;
        // those rows stay applied by onRow.
        if (status != SQLITE_DONE)
            throw TdfError("cannot read '" + path_ + "': " + sqlite3_errmsg(db_) + " (in: " + sql + ")");
    }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

double columnDouble(sqlite3_stmt* row, int column)
{
    // A NULL cell reads as 0.0, so an empty optional value does not stop the read.
    return sqlite3_column_type(row, column) == SQLITE_NULL ? 0.0 : sqlite3_column_double(row, column);
}

// Calibration tables differ between schema versions (C0 … C4 in older files, C0 … C14 in newer ones),
// so their rows are read by column name.
template <typename Assign>
void forEachNamedRow(Database& db, const std::string& table, Assign assign)
{
    // Columns reach `assign` in order, and the callers treat column 0 and the last column as a
    // row's start and end. The table name goes into the SQL text directly, so it must come from
    // this file.
    db.forEachRow("SELECT * FROM " + table, [&](sqlite3_stmt* row) {
        for (int column = 0; column < sqlite3_column_count(row); ++column)
            assign(std::string(sqlite3_column_name(row, column)), row, column);
    });
}

// A missing table gives nullopt, which makes mzConverter fall back to the GlobalMetadata ranges.
// An existing but empty table gives an empty map instead, so every frame's lookup then throws.
std::optional<std::unordered_map<int64_t, MzCalibration>> readMzCalibrations(Database& db)
{
    if (!db.hasTable("MzCalibration"))
        return std::nullopt;
    std::unordered_map<int64_t, MzCalibration> rows;
    MzCalibration current;
    forEachNamedRow(db, "MzCalibration", [&](const std::string& name, sqlite3_stmt* row, int column) {
        // Each row starts from defaults, so a column that a schema lacks leaves its field at zero.
        if (column == 0)
            current = MzCalibration();
        const double value = columnDouble(row, column);
        // Columns not named here are ignored, so extra columns in other schemas do no harm.
        if (name == "Id")
            current.id = sqlite3_column_int64(row, column);
        else if (name == "ModelType")
            current.modelType = sqlite3_column_int64(row, column);
        else if (name == "DigitizerTimebase")
            current.digitizerTimebase = value;
        else if (name == "DigitizerDelay")
            current.digitizerDelay = value;
        else if (name == "T1")
            current.t1 = value;
        else if (name == "T2")
            current.t2 = value;
        else if (name == "dC1")
            current.dC1 = value;
        else if (name == "dC2")
            current.dC2 = value;
        else if (name.size() >= 2 && name[0] == 'C') {
            // atoi of "C12" gives 12. The round-trip comparison drops names such as "C01" or "Cx"
            // (atoi gives 0, and "C0" does not equal "Cx"), and the bound drops indices past the
            // array.
            const int k = std::atoi(name.c_str() + 1);
            if (k >= 0 && k < static_cast<int>(current.c.size()) && name == "C" + std::to_string(k))
                current.c[k] = value;
        }
        // The finished row is stored after its last column; when an Id repeats, the later row
        // replaces the earlier one.
        if (column + 1 == sqlite3_column_count(row))
            rows[current.id] = current;
    });
    return rows;
}

// Same scheme as readMzCalibrations, with only Id, ModelType and the C coefficients.
std::optional<std::unordered_map<int64_t, TimsCalibration>> readTimsCalibrations(Database& db)
{
    if (!db.hasTable("TimsCalibration"))
        return std::nullopt;
    std::unordered_map<int64_t, TimsCalibration> rows;
    TimsCalibration current;
    forEachNamedRow(db, "TimsCalibration", [&](const std::string& name, sqlite3_stmt* row, int column) {
        if (column == 0)
            current = TimsCalibration();
        if (name == "Id")
            current.id = sqlite3_column_int64(row, column);
        else if (name == "ModelType")
            current.modelType = sqlite3_column_int64(row, column);
        else if (name.size() >= 2 && name[0] == 'C') {
            const int k = std::atoi(name.c_str() + 1);
            if (k >= 0 && k < static_cast<int>(current.c.size()) && name == "C" + std::to_string(k))
                current.c[k] = columnDouble(row, column);
        }
        if (column + 1 == sqlite3_column_count(row))
            rows[current.id] = current;
    });
    return rows;
}

}  // namespace

// GlobalMetadata and Frames are required: forEachRow throws when either query fails to prepare.
// The calibration tables are optional. The database is closed again when the constructor returns.
TdfMetadata::TdfMetadata(const std::string& tdfPath) : path_(tdfPath)
{
    Database db(tdfPath);
    db.forEachRow("SELECT Key, Value FROM GlobalMetadata", [&](sqlite3_stmt* row) {
        const unsigned char* key = sqlite3_column_text(row, 0);
        const unsigned char* value = sqlite3_column_text(row, 1);
        // Rows with a NULL key are skipped. A NULL value is stored as empty text, which
        // globalNumber rejects.
        if (key)
            global_[reinterpret_cast<const char*>(key)] = value ? reinterpret_cast<const char*>(value) : "";
    });
    db.forEachRow("SELECT Id, TimsId, NumScans, NumPeaks, MzCalibration, T1, T2, TimsCalibration FROM Frames",
                  [&](sqlite3_stmt* row) {
                      FrameRecord frame;
                      frame.id = sqlite3_column_int64(row, 0);
                      // This is taken before TimsId is read, because a NULL TimsId reads as 0 and
                      // only hasData tells it apart from a real offset 0.
                      frame.hasData = sqlite3_column_type(row, 1) != SQLITE_NULL;
                      frame.timsId = sqlite3_column_int64(row, 1);
                      frame.numScans = sqlite3_column_int64(row, 2);
                      frame.numPeaks = sqlite3_column_int64(row, 3);
                      frame.mzCalibration = sqlite3_column_int64(row, 4);
                      frame.t1 = columnDouble(row, 5);
                      frame.t2 = columnDouble(row, 6);
                      frame.timsCalibration = sqlite3_column_int64(row, 7);
                      // A repeated frame Id keeps the later row.
                      frames_[frame.id] = frame;
                  });
    mzCalibrations_ = readMzCalibrations(db);
    timsCalibrations_ = readTimsCalibrations(db);
}

std::optional<std::string> TdfMetadata::globalValue(const std::string& key) const
{
    const auto found = global_.find(key);
    if (found == global_.end())
        return std::nullopt;
    return found->second;
}

double TdfMetadata::globalNumber(const std::string& key) const
{
    const std::optional<std::string> text = globalValue(key);
    if (!text)
        throw TdfError("'" + path_ + "' has no " + key + " in GlobalMetadata");
    char* end = nullptr;
    // strtod sets errno only on error, so a stale value is cleared first.
    errno = 0;
    const double value = std::strtod(text->c_str(), &end);
    // Only trailing spaces and tabs are allowed after the number: "12.5 " gives 12.5, "12.5x" and
    // "" throw, and "1e999" throws through ERANGE.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (text->empty() || errno == ERANGE || !end || *end != '\0')
        throw TdfError("'" + path_ + "': GlobalMetadata " + key + " is not a number ('" + *text + "')");
    return value;
}

const FrameRecord& TdfMetadata::frame(int64_t frameId) const
{
    const auto found = frames_.find(frameId);
    if (found == frames_.end())
        throw TdfError("frame " + std::to_string(frameId) + " is not in the Frames table of '" + path_ + "'");
    return found->second;
}

TofToMzConverter TdfMetadata::mzConverter(const FrameRecord& frame) const
{
    const std::string where = "'" + path_ + "', frame " + std::to_string(frame.id);
    // Without a MzCalibration table, m/z is spread over DigitizerNumSamples between the
    // acquisition bounds; each globalNumber throws if its key is missing.
    if (!mzCalibrations_) {
        return TofToMzConverter::fromAcquisitionRange(globalNumber("MzAcqRangeLower"), globalNumber("MzAcqRangeUpper"),
                                                      globalNumber("DigitizerNumSamples"),
                                                      where + ", no MzCalibration table");
    }
    const auto row = mzCalibrations_->find(frame.mzCalibration);
    if (row == mzCalibrations_->end())
        throw TdfError(where + ": MzCalibration " + std::to_string(frame.mzCalibration) + " does not exist");
    // The frame's own T1 and T2 go with the row so that the converter can correct for temperature
    // drift.
    return TofToMzConverter::fromCalibration(row->second, frame.t1, frame.t2,
                                             where + ", MzCalibration " + std::to_string(frame.mzCalibration));
}

ScanToInverseMobilityConverter TdfMetadata::mobilityConverter(const FrameRecord& frame) const
{
    const std::string where = "'" + path_ + "', frame " + std::to_string(frame.id);
    // The fallback spreads 1/K0 over the frame's own scan count, so frames with different NumScans
    // get different scales.
    if (!timsCalibrations_) {
        return ScanToInverseMobilityConverter::fromAcquisitionRange(
            globalNumber("OneOverK0AcqRangeLower"), globalNumber("OneOverK0AcqRangeUpper"),
            static_cast<double>(frame.numScans), where + ", no TimsCalibration table");
    }
    const auto row = timsCalibrations_->find(frame.timsCalibration);
    if (row == timsCalibrations_->end())
        throw TdfError(where + ": TimsCalibration " + std::to_string(frame.timsCalibration) + " does not exist");
    return ScanToInverseMobilityConverter::fromCalibration(
        row->second, where + ", TimsCalibration " + std::to_string(frame.timsCalibration));
}

}  // namespace timsdata
