// An open LC/MS document and one insert operation per kind of row.
//
// Design rules:
//  1. Everything written between opening and closing is ONE transaction, and only a successful
//     close() keeps it: a document handle dropped without it (a failure, an exception) leaves the
//     file at the path exactly as it was before the document was opened.
//  2. A new document is written aside under a temporary name in the target's directory with the fast
//     settings (large page cache, no synchronous writes, no rollback journal: nobody can see the file
//     yet) and renamed over the path by close(), after it was flushed to disk. Readers see the old
//     file or the complete new one; a run stopped at any moment leaves the old file untouched.
//  3. An existing document is appended to under a rollback journal: a process killed in the middle
//     leaves a hot journal that SQLite plays back at the next open, so the document is as it was
//     before the append. The write lock is taken when the document is opened; a document another
//     process writes is reported as in use after a short wait.
//  4. One-off rows (acquisition, metadata, groups, scans, MS/MS data) carry their values in fixed
//     number forms, as statement texts or, for the rows that come once per scan, bound as those very
//     texts to prepared statements. Bulk rows (spectrum, UV and trace points, chunk entries, MRM
//     transitions) are gathered and written 64 to a prepared INSERT on the native SQLite connection
//     behind Qt's (BulkRows); rows not yet written when the document is closed are written first.
//     Either way the rows, their ids and their order are those of one statement per row. Statements
//     are prepared on first use and kept until the document is closed.
//  5. Every insert operation reports the statement that failed (reportQueryError) and returns
//     false at once; an enumeration value without a text form throws nolda::Abort before its
//     statement is built.
//  6. Row ids handed back are SQLite row ids as unsigned 32-bit numbers.
#pragma once

#include "document/bulk_rows.h"
#include "document/native_statement.h"
#include "document/staged_file.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

namespace nolda {
class Acquisition;
class MSMSScan;
class ScanBase;
class ScanGroupChunk;
class Spectrum;
class Trace;
class UVScan;
}  // namespace nolda

namespace orvo {

class DocumentDatabase {
public:
    // Registers a "QSQLITE" connection under `connectionName` (replacing one of the same name).
    explicit DocumentDatabase(const QString& connectionName);
    // Drops whatever was not closed (rule 1) and unregisters the connection.
    ~DocumentDatabase();
    Q_DISABLE_COPY(DocumentDatabase)

    // Opens `path` for writing. With `createNew`, or when there is no file or an empty one at `path`,
    // a new document with the schema and version stamp is started (rule 2); otherwise the existing
    // document is appended to (rule 3). Symbolic links are followed: the file they lead to is
    // replaced, never the link. Failures are logged at CRITICAL level.
    bool open(const QString& path, bool createNew);
    // Starts a new document at `path` that begins as an exact copy of the document `source` (rule 2).
    enum class CopyOutcome { Opened, CopyFailed, OpenFailed };
    CopyOutcome openCopy(const QString& source, const QString& path);
    // Opens the existing document `path` (the caller makes sure it exists) to read it, in one read
    // transaction: nothing is changed, and writers of the document wait until it is closed.
    bool openForReading(const QString& path);
    // Commits and closes; a new document is then put in place of its path. Safe to call more than
    // once. False when the commit or the replacement failed (logged); the path then holds what it held
    // before the document was opened.
    bool close();

    // How long opening (and replacing) waits for another process that writes the same document.
    static constexpr int busyTimeoutMs = 3000;

    bool beginTransaction();
    bool commit();

    // Makes the document `path` readable from this connection's statements as schema `schema`, and
    // detaches it again. Only for a new document: SQLite attaches between transactions, so what the
    // document holds so far is committed to its temporary file first (nobody sees that file before
    // close(), rule 2). Failures are reported.
    bool attach(const QString& path, const QString& schema);
    bool detach(const QString& schema);

    bool isOpen() const { return database_.isOpen(); }
    const QString& fileName() const { return fileName_; }
    const QString& connectionName() const { return connectionName_; }
    QSqlDatabase& connection() { return database_; }
    // The SQLite connection behind the Qt connection (null while closed).
    sqlite3* nativeConnection() const;

    // Keeps the connection's page cache within the budget: once it holds more, the pages written so
    // far go to the file (still inside the transaction) and the cache is emptied. Bulk inserts call
    // this every few thousand rows; long row loops elsewhere may call it too.
    void boundPageCache();
    static constexpr int defaultPageCacheBudget = 40 * 1024 * 1024;
    void setPageCacheBudget(int bytes) { pageCacheBudget_ = bytes; }

    // --- One-off rows ---------------------------------------------------------------------------
    // The acquisitions row, then one "Compound_Name" row per compound name (all attempted).
    bool insertAcquisition(const nolda::Acquisition& acquisition, const QStringList& compoundNames,
                           uint32_t& acquisitionId);
    bool insertAcquisitionInfo(uint32_t acquisitionId, const QString& key, const QString& value);
    bool insertScanGroup(uint32_t scanGroupIndex, uint32_t acquisitionId, uint32_t& scanGroupId);
    bool insertScanGroupType(uint32_t scanGroupId, int32_t scanGroupType, double energy);
    bool insertScan(const nolda::ScanBase& scan, uint32_t scanGroupId, uint32_t& scanId);
    // `parentScanId` is the scans row of the parent, 0 for none.
    bool insertMsmsScanData(uint32_t scanId, const nolda::MSMSScan& scan, uint32_t parentScanId);
    bool insertUVScanGroup(uint32_t scanGroupIndex, uint32_t acquisitionId, uint32_t& uvScanGroupId);
    bool insertRadioAcquisition(const QString& name, uint32_t acquisitionId, uint32_t& radioAcquisitionId);
    bool insertFluoAcquisition(const QString& name, uint32_t acquisitionId, uint32_t& fluoAcquisitionId);

    // --- Bulk rows ------------------------------------------------------------------------------
    // One row per chunk, `chunk_index` being the 1-based position.
    bool insertScanGroupChunks(uint32_t scanGroupId, const std::vector<nolda::ScanGroupChunk>& chunks);
    // Chunks ascending, then m/z ascending.
    bool insertChunkMzs(uint32_t scanGroupId, const std::map<uint32_t, std::map<double, double>>& chunkMzs);
    // Chunks, then charges, then m/z ascending.
    bool insertChunkCcs(uint32_t scanGroupId,
                        const std::map<uint32_t, std::map<int32_t, std::map<double, double>>>& chunkCcs);
    // One ms_specdata row per point in stored order, plus an ms_saturated_data row per saturated one.
    bool insertSpectrum(uint32_t scanId, const nolda::Spectrum& spectrum);
    // The uv_scans row, then one uv_specdata row per point.
    bool insertUVScan(uint32_t uvScanGroupId, const nolda::UVScan& scan);
    // The chromatogram row, then one data row per point by ascending time.
    bool insertRadioChromatogram(uint32_t radioAcquisitionId, const nolda::Trace& trace);
    bool insertFluoChromatogram(uint32_t fluoAcquisitionId, const nolda::Trace& trace);
    // One row per (precursor, product) pair, precursors ascending, products in stored order.
    bool insertMrmTransitions(uint32_t acquisitionId, const std::map<double, std::vector<double>>& transitions);

private:
    // A value bound to a one-off statement: an integer, or the text the statement text would carry.
    struct BoundValue {
        BoundValue(int64_t value) : integer(value) {}
        BoundValue(const QString& value) : isText(true), text(value.toUtf8()) {}
        bool isText = false;
        int64_t integer = 0;
        QByteArray text;
    };

    enum class Access { Closed, NewDocument, Append, Read };

    // Refuses a second opening; remembers the path as given.
    bool startOpening(const QString& path);
    bool failOpen(const QString& reason);
    // Rolls back, closes and removes an unfinished new file, then fails the opening with `reason`.
    bool abandonOpen(const QString& reason);
    // The file `path` leads to, refusing what cannot be replaced by a document.
    bool resolveTarget(const QString& path, QString& target);
    bool stageNewFile(const QString& target);
    bool connectTo(const QString& file, Access access);
    bool applySettings();
    bool createSchema();
    // Puts the closed new document in place of its target.
    bool publish();
    void rollback();
    void finalizeStatements();
    // Rule 1: nothing of an unclosed document reaches the path.
    void discard();
    // Closes the SQLite connection; an append that could not be rolled back on it is rolled back now.
    void closeConnection();
    // Runs a one-off statement; on success `rowId` (when given) receives the new row id.
    bool execute(const QString& statement, uint32_t* rowId = nullptr);
    // `statement`, prepared from `text` on first use; null (reported) when it cannot be.
    sqlite3_stmt* prepared(NativeStatement& statement, const char* text);
    // Runs a one-off row with bound values; false, with nothing reported, when it could not be done.
    bool stepBound(NativeStatement& statement, const char* text, std::initializer_list<BoundValue> values,
                   uint32_t* rowId = nullptr);
    bool stepChunkRow();
    // Adds a bulk row, keeping the page cache within its budget.
    template <typename... Values>
    bool addRow(BulkRows& rows, Values... values)
    {
        // The page cache of 20000 pages alone would take some 80 MiB next to the acquisition.
        if (++rowsSinceCacheCheck_ == 16384) {
            rowsSinceCacheCheck_ = 0;
            boundPageCache();
        }
        return rows.add(values...);
    }
    std::array<BulkRows*, 8> bulkRows();
    // Writes the bulk rows not yet written.
    bool flushBulkRows();
    bool insertTracePoints(BulkRows& rows, uint32_t chromatogramId, const nolda::Trace& trace);

    QString connectionName_;
    QString fileName_;
    int rowsSinceCacheCheck_ = 0;
    int pageCacheBudget_ = defaultPageCacheBudget;
    QSqlDatabase database_;
    bool inTransaction_ = false;
    Access access_ = Access::Closed;
    // The last failed statement found the document locked by another process.
    bool busy_ = false;
    QString attached_;  // the schema of the attached document, if any
    StagedFile staged_;
    NativeStatement chunkRow_;
    NativeStatement scanRow_;
    NativeStatement msmsRow_;
    BulkRows chunkMzRows_{"INSERT INTO scan_group_chunk_mzs(scan_group_id, chunk_index, mz, drift_time)", 4};
    BulkRows chunkCcsRows_{"INSERT INTO scan_group_chunk_ccs(scan_group_id, chunk_index, mz, ccs, z)", 5};
    BulkRows pointRows_{"INSERT INTO ms_specdata(scan_id, mz, signal)", 3};
    BulkRows saturatedRows_{"INSERT INTO ms_saturated_data(ms_specdata_id)", 1};
    BulkRows uvPointRows_{"INSERT INTO uv_specdata(uv_scan_id, wavelength, signal)", 3};
    BulkRows radioPointRows_{"INSERT INTO radio_chromatogram_data(radio_chromatogram_id, time, cpm)", 3};
    BulkRows fluoPointRows_{"INSERT INTO fluo_chromatogram_data(fluo_chromatogram_id, time, signal)", 3};
    BulkRows mrmRows_{"INSERT INTO mrm_transition(mz_precursor, mz_product,acquisition_id)", 3};
    // Places, among the points not yet written, of the saturated ones.
    std::vector<std::size_t> saturatedPending_;
};

}  // namespace orvo
