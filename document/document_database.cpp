#include "document/document_database.h"

#include "diag/log.h"
#include "document/document_copy.h"
#include "document/document_schema.h"
#include "document/output_target.h"
#include "document/replacement_guard.h"
#include "document/sql_text.h"
#include "model/acquisition.h"
#include "model/enumerations.h"

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace orvo {
namespace {

// Prepared once by prepared() for insertScanGroupChunks, which binds its five parameters in this
// column order.
const char* const chunkRowText =
    "INSERT INTO scan_group_chunks(scan_group_id, chunk_index, type, min, max) VALUES (?, ?, ?, ?, ?)";
// Ten parameters, bound by stepBound in the order of the values list in insertScan; the text
// fallback there repeats the same column list.
const char* const scanRowText =
    "INSERT INTO scans(scan_index, scan_group_id, time, mass_spec_pos, polarity, ionization, analyzer, type, "
    "in_source_ce, scan_group_chunk_index) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Eight parameters, in the order of the values list in insertMsmsScanData.
const char* const msmsRowText =
    "INSERT INTO msms_scandata(scan_id, precursor_mz, parent_scan_id, collision_energy, activation, "
    "precursor_width_min, precursor_width_max, msms_group) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";

// SQLite's busy and locked states (extended codes included): another process holds the document.
bool isBusy(const QSqlError& error)
{
    // Extended result codes keep the primary code in their low byte, so 517 (a busy snapshot) &
    // 0xff gives 5, SQLITE_BUSY. A native code that is not a number gives 0, which counts as not
    // busy.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Opening a document and reading from it rolls a hot journal beside it back.
void playBackHotJournal(const QString& document)
{
    sqlite3* db = nullptr;
    // The result of the read is not checked: any outcome counts as done.
    if (sqlite3_open_v2(QFile::encodeName(document).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    // Runs whether or not the open succeeded, since SQLite can hand back a connection even when
    // opening fails, and closing a null handle does nothing.
    sqlite3_close(db);
}

// Decimal text of an id, used to fill the statement texts built with arg().
QString number(uint32_t value)
{
    return QString::number(value);
}
QString number(int32_t value)
{
    return QString::number(value);
}

}  // namespace

// Registers the Qt connection under connectionName; it stays registered until the destructor
// removes it.
DocumentDatabase::DocumentDatabase(const QString& connectionName)
    : connectionName_(connectionName), database_(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
{
    // The points of a statement got consecutive ids ending at the last one: the saturated ones among
    // them get their rows now.
    pointRows_.written = [this](int64_t lastRowId, std::size_t rows) {
        // Worked example: a flush of 3 rows whose last id is 1000 gives a first id of 998, so
        // pending positions 0 and 2 become saturated rows for 998 and 1000.
        const int64_t firstRowId = lastRowId - static_cast<int64_t>(rows) + 1;
        // The saturated rows are buffered through addRow too. If one fails, the pending list is
        // kept and false stops the flush.
        for (const std::size_t position : saturatedPending_)
            if (!addRow(saturatedRows_, firstRowId + static_cast<int64_t>(position)))
                return false;
        saturatedPending_.clear();
        return true;
    };
}

// Rolls back and removes any staged file, so a document never published leaves the target as it
// was.
DocumentDatabase::~DocumentDatabase()
{
    discard();
    // The handle is released before removeDatabase, because Qt refuses to drop a connection that a
    // QSqlDatabase object still refers to.
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

sqlite3* DocumentDatabase::nativeConnection() const
{
    return nativeHandle(database_);
}

bool DocumentDatabase::failOpen(const QString& reason)
{
    // Always false, so every caller can end with return failOpen(...).
    log(kelt::log::CRITICAL, QStringLiteral("Couldn't bootstrap document database: ") + reason);
    return false;
}

bool DocumentDatabase::abandonOpen(const QString& reason)
{
    // Closes everything first. When applySettings or beginTransaction recorded a lock in busy_,
    // the in-use text replaces the generic reason.
    discard();
    return failOpen(busy_ ? documentInUseText(fileName_) : reason);
}

bool DocumentDatabase::open(const QString& path, bool createNew)
{
    QString target;
    if (!resolveTarget(path, target))
        return false;
    // An existing document is appended to in place. A missing or empty target, or createNew, goes
    // to a staged file instead, which replaces the target only when close() publishes it.
    const OutputTargetKind existing = inspectOutputTarget(target);
    if (!createNew && existing != OutputTargetKind::Missing && existing != OutputTargetKind::EmptyFile)
        return connectTo(target, Access::Append);
    // The schema is created only in the staged file; each step that fails has already discarded
    // it.
    return stageNewFile(target) && connectTo(staged_.path(), Access::NewDocument) && createSchema();
}

DocumentDatabase::CopyOutcome DocumentDatabase::openCopy(const QString& source, const QString& path)
{
    QString target;
    // The copy is written into a staged file, so the target stays as it was until close()
    // publishes it.
    if (!resolveTarget(path, target) || !stageNewFile(target))
        return CopyOutcome::OpenFailed;
    QString error;
    // Uses the staged file's open descriptor, not its path, so the bytes go to the very file that
    // was created.
    if (!copyDocument(source, staged_.descriptor(), busyTimeoutMs, error)) {
        log(kelt::log::ERROR, QStringLiteral("Couldn't copy %1. Error: %2").arg(source, error));
        // No connection exists yet, so removing the staged file is all the cleanup needed.
        // CopyFailed tells the caller the copy failed, not the open.
        staged_.discard();
        return CopyOutcome::CopyFailed;
    }
    // Opened as NewDocument so that close() publishes the copy, including any rows added to it.
    return connectTo(staged_.path(), Access::NewDocument) ? CopyOutcome::Opened : CopyOutcome::OpenFailed;
}

bool DocumentDatabase::openForReading(const QString& path)
{
    return startOpening(path) && connectTo(path, Access::Read);
}

bool DocumentDatabase::startOpening(const QString& path)
{
    // Only one document per object at a time; close() or discard() must come first.
    if (database_.isOpen())
        return failOpen(QStringLiteral("Unable to open a new file. Document database is already open"));
    // The path as given is kept for messages and as the destination handed to publishDocument.
    fileName_ = path;
    busy_ = false;
    return true;
}

bool DocumentDatabase::resolveTarget(const QString& path, QString& target)
{
    if (!startOpening(path))
        return false;
    // The resolved target may differ from path; only the staging and the kind check use it.
    target = resolveOutputTarget(path);
    const OutputTargetKind existing = inspectOutputTarget(target);
    // A directory or special file is refused before anything is created.
    if (existing == OutputTargetKind::Directory || existing == OutputTargetKind::Special)
        return failOpen(
            QStringLiteral("Unable to replace '%1': it is %2").arg(path, describeUnreplaceableKind(existing)));
    return true;
}

bool DocumentDatabase::stageNewFile(const QString& target)
{
    // The staged file is created for the resolved target; failure leaves nothing to clean up.
    if (staged_.create(target))
        return true;
    log(kelt::log::ERROR,
        QStringLiteral("Couldn't open database file %1. Error: %2").arg(fileName_, staged_.errorText()));
    return failOpen(QStringLiteral("Unable to open database file"));
}

bool DocumentDatabase::connectTo(const QString& file, Access access)
{
    // Used for every access kind: the staged path for a new document, the target or the given path
    // otherwise.
    database_.setDatabaseName(file);
    if (!database_.open()) {
        log(kelt::log::ERROR,
            QStringLiteral("Couldn't open database file %1. Error: %2").arg(fileName_, database_.lastError().text()));
        return abandonOpen(QStringLiteral("Unable to open database file"));
    }
    // Set before anything that can fail. abandonOpen's discard needs it to play back an append
    // journal, and applySettings and beginTransaction choose by it.
    access_ = access;
    // SQLite opens by name: make sure the name still led to the file created for this document.
    if (access == Access::NewDocument && !staged_.isUntouched())
        return abandonOpen(
            QStringLiteral("The temporary file '%1' was replaced by another program").arg(staged_.path()));
    // A lock held by another process is waited on for up to busyTimeoutMs before SQLite reports
    // busy.
    sqlite3_busy_timeout(nativeConnection(), busyTimeoutMs);
    // The buffers prepare their statements on the new connection's handle.
    for (BulkRows* rows : bulkRows())
        rows->attach(nativeConnection());
    // Positions left from an earlier connection would point at rows that no longer exist.
    saturatedPending_.clear();
    if (!applySettings())
        return abandonOpen(QStringLiteral("Unable to initialize SQLite options"));
    if (!beginTransaction())
        return abandonOpen(QStringLiteral("Unable to begin transaction"));
    return true;
}

bool DocumentDatabase::applySettings()
{
    // cache_size is counted in pages. A new document runs with no journal and no sync because it
    // is only a staged file until published; an append keeps a rollback journal so that the real
    // document can be restored.
    QStringList pragmas{QStringLiteral("PRAGMA cache_size=20000")};
    if (access_ == Access::NewDocument)
        pragmas << QStringLiteral("PRAGMA synchronous=OFF") << QStringLiteral("PRAGMA journal_mode=OFF");
    else if (access_ == Access::Append)
        pragmas << QStringLiteral("PRAGMA synchronous=OFF") << QStringLiteral("PRAGMA journal_mode=DELETE");
    QSqlQuery query(database_);
    for (const QString& pragma : pragmas) {
        if (!query.exec(pragma)) {
            // Recorded before the report so that abandonOpen shows the in-use message.
            busy_ = isBusy(query.lastError());
            reportQueryError(query);
            return false;
        }
    }
    return true;
}

bool DocumentDatabase::createSchema()
{
    // The || runs abandonOpen only when the schema fails, and passes on its false.
    return createDocumentSchema(database_) || abandonOpen(QStringLiteral("Unable to initialize the database schema"));
}

bool DocumentDatabase::close()
{
    if (!database_.isOpen())
        return true;
    // Buffered rows go first, while the statements and the transaction still exist.
    bool kept = flushBulkRows();
    finalizeStatements();
    // The short-circuit skips the commit when a flush failed; the transaction then stays open and
    // is rolled back below.
    kept = kept && (!inTransaction_ || commit());
    if (inTransaction_)
        rollback();
    closeConnection();
    // Publishes only when every row was flushed and committed; otherwise the target keeps its old
    // content.
    if (access_ == Access::NewDocument)
        kept = kept && publish();
    // Runs on every path, so a staged file that was not published is removed.
    staged_.discard();
    access_ = Access::Closed;
    attached_.clear();
    return kept;
}

bool DocumentDatabase::publish()
{
    // Publishes to fileName_, the path as given, waiting up to busyTimeoutMs for locks.
    return publishDocument(staged_, fileName_, busyTimeoutMs);
}

void DocumentDatabase::discard()
{
    // Unlike close(), nothing is flushed or committed: buffered rows are dropped and the
    // transaction is rolled back.
    finalizeStatements();
    if (inTransaction_)
        rollback();
    closeConnection();
    staged_.discard();
    access_ = Access::Closed;
    attached_.clear();
}

void DocumentDatabase::closeConnection()
{
    if (!database_.isOpen())
        return;
    // Statements must already be finalized; callers run finalizeStatements first.
    database_.close();
    // After a write error (a full disk) SQLite cannot roll an append back on the connection that made
    // it: the journal stays beside the document, and the file holds part of the append until the next
    // program opens it. Opening it once more plays the journal back now, so that the run ends with the
    // document as it was and no journal is left that a user could delete (damaging the document).
    if (access_ == Access::Append && QFileInfo::exists(database_.databaseName() + QStringLiteral("-journal")))
        playBackHotJournal(database_.databaseName());
}

void DocumentDatabase::finalizeStatements()
{
    // Statements must be gone before SQLite lets the connection close.
    for (NativeStatement* statement : {&chunkRow_, &scanRow_, &msmsRow_})
        statement->finalize();
    // Each buffer's own statements go too.
    for (BulkRows* rows : bulkRows())
        rows->finalize();
}

// The array type fixes the count at eight buffers.
std::array<BulkRows*, 8> DocumentDatabase::bulkRows()
{
    // The points first: writing them adds saturated rows.
    return {&pointRows_,   &saturatedRows_,  &chunkMzRows_,   &chunkCcsRows_,
            &uvPointRows_, &radioPointRows_, &fluoPointRows_, &mrmRows_};
}

bool DocumentDatabase::flushBulkRows()
{
    // Stops at the first failure; the later buffers keep their rows, which discard() or the
    // rollback in close() then drops.
    for (BulkRows* rows : bulkRows())
        if (!rows->flush())
            return false;
    return true;
}

bool DocumentDatabase::beginTransaction()
{
    // A writer takes the write lock at once: a second writer is told the document is in use when it
    // opens it, not after it has written half its rows. Not while another document is attached: that
    // would take its write lock too, and the commit would wait for every reader of it.
    QSqlQuery query(database_);
    // Example: an append with nothing attached takes BEGIN IMMEDIATE; a read, or a new document
    // with a schema attached, takes a plain BEGIN.
    const bool lockAtOnce = access_ != Access::Read && attached_.isEmpty();
    if (!query.exec(lockAtOnce ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))) {
        busy_ = isBusy(query.lastError());
        log(kelt::log::ERROR, QStringLiteral("Couldn't start DB transaction. Error: %1").arg(query.lastError().text()));
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool DocumentDatabase::commit()
{
    // Cleared first so that a successful commit leaves no open transaction on record; a failure
    // sets it again below.
    inTransaction_ = false;
    if (!database_.commit()) {
        log(kelt::log::ERROR,
            QStringLiteral("Couldn't commit DB transaction. Error: %1").arg(database_.lastError().text()));
        // A reader that keeps the document locked for longer than the busy timeout. Qt's commit error
        // carries no SQLite code: the connection still holds the one of the refused COMMIT.
        const int code = sqlite3_errcode(nativeConnection());
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            log(kelt::log::ERROR, documentInUseText(fileName_));
        // A commit refused for a lock leaves the transaction open; it is rolled back by close().
        inTransaction_ = sqlite3_get_autocommit(nativeConnection()) == 0;
        return false;
    }
    return true;
}

bool DocumentDatabase::attach(const QString& path, const QString& schema)
{
    // Only new documents attach. The flush and commit come first because SQLite cannot attach a
    // database inside a transaction.
    if (access_ != Access::NewDocument || !flushBulkRows() || !commit())
        return false;
    QSqlQuery query(database_);
    // The path is bound as a parameter; the schema name is written into the text as it is.
    query.prepare(QStringLiteral("ATTACH DATABASE ? AS ") + schema);
    query.addBindValue(path);
    const bool attached = query.exec();
    // With attached_ set, the next beginTransaction takes a plain BEGIN.
    if (attached)
        attached_ = schema;
    else
        reportQueryError(query);
    // A transaction is opened even when the attach failed, so later inserts still have one; the
    // result reports the attach.
    return beginTransaction() && attached;
}

bool DocumentDatabase::detach(const QString& schema)
{
    // Detaching also needs the transaction closed; after attached_ is cleared, the next BEGIN is
    // IMMEDIATE again.
    if (!commit())
        return false;
    QSqlQuery query(database_);
    const bool detached = query.exec(QStringLiteral("DETACH DATABASE ") + schema);
    if (detached)
        attached_.clear();
    else
        reportQueryError(query);
    return beginTransaction() && detached;
}

void DocumentDatabase::rollback()
{
    // Cleared even if the rollback fails, so close() and discard() never roll back twice.
    inTransaction_ = false;
    database_.rollback();
}

bool DocumentDatabase::execute(const QString& statement, uint32_t* rowId)
{
    QSqlQuery query(database_);
    if (!query.exec(statement)) {
        reportQueryError(query);
        return false;
    }
    if (rowId != nullptr)
        *rowId = static_cast<uint32_t>(query.lastInsertId().toLongLong());
    return true;
}

sqlite3_stmt* DocumentDatabase::prepared(NativeStatement& statement, const char* text)
{
    // Prepared once per connection; finalizeStatements makes the next call prepare again.
    if (!statement.isPrepared() && !statement.prepare(nativeConnection(), QString::fromLatin1(text))) {
        reportQueryError(statement.errorText(), statement.text());
        return nullptr;
    }
    return statement.get();
}

bool DocumentDatabase::stepBound(NativeStatement& statement, const char* text, std::initializer_list<BoundValue> values,
                                 uint32_t* rowId)
{
    // Reports nothing: the caller falls back to the statement text, whose failure is reported by
    // execute.
    if (!statement.isPrepared() && !statement.prepare(nativeConnection(), QString::fromLatin1(text)))
        return false;
    sqlite3_stmt* prepared = statement.get();
    int parameter = 1;
    for (const BoundValue& value : values) {
        if (value.isText)
            sqlite3_bind_text(prepared, parameter++, value.text.constData(), value.text.size(), SQLITE_STATIC);
        else
            sqlite3_bind_int64(prepared, parameter++, value.integer);
    }
    // An insert completes with SQLITE_DONE; any other result counts as failure.
    const bool done = sqlite3_step(prepared) == SQLITE_DONE;
    if (done && rowId != nullptr)
        *rowId = static_cast<uint32_t>(sqlite3_last_insert_rowid(nativeConnection()));
    // The reset and the cleared bindings leave the statement ready for the next scan and holding
    // no pointer into the texts.
    sqlite3_reset(prepared);
    sqlite3_clear_bindings(prepared);
    return done;
}

// When the connection's page cache, in bytes, grows past pageCacheBudget_, dirty pages are written
// to the file and the freed memory is released.
void DocumentDatabase::boundPageCache()
{
    sqlite3* db = nativeConnection();
    int used = 0;
    int highest = 0;
    if (db != nullptr && sqlite3_db_status(db, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) == SQLITE_OK &&
        used > pageCacheBudget_) {
        sqlite3_db_cacheflush(db);
        sqlite3_db_release_memory(db);
    }
}

bool DocumentDatabase::stepChunkRow()
{
    // The statement was prepared and bound by insertScanGroupChunks.
    sqlite3_stmt* statement = chunkRow_.get();
    if (sqlite3_step(statement) != SQLITE_DONE) {
        // The connection's message belongs to this step only until the reset below.
        const QString error = chunkRow_.errorText();
        sqlite3_reset(statement);
        reportQueryError(error, chunkRow_.text());
        return false;
    }
    // Reset on both paths so the statement can be stepped again.
    sqlite3_reset(statement);
    return true;
}

// --- One-off rows -------------------------------------------------------------------------------

bool DocumentDatabase::insertAcquisition(const nolda::Acquisition& acquisition, const QStringList& compoundNames,
                                         uint32_t& acquisitionId)
{
    // Zeroed first, so a failure leaves 0 rather than a stale id.
    acquisitionId = 0;
    const QString mode = nolda::modeText(acquisition.mode());
    const QString device = nolda::deviceText(acquisition.device());
    const QString solution = nolda::solutionText(acquisition.solution());

    QSqlQuery query(database_);
    if (!query.prepare(
            QStringLiteral("INSERT INTO acquisitions(name, mode, device, solution, time) VALUES (?, ?, ?, ?, ?);"))) {
        reportQueryError(query);
        return false;
    }
    query.addBindValue(acquisition.name());
    query.addBindValue(mode);
    query.addBindValue(device);
    query.addBindValue(solution);
    query.addBindValue(acquisition.incubationTime());
    if (!query.exec()) {
        reportQueryError(query);
        return false;
    }
    acquisitionId = static_cast<uint32_t>(query.lastInsertId().toLongLong());

    // execute comes before && allWritten, so every compound name is tried even after one fails.
    bool allWritten = true;
    const QString prefix =
        QStringLiteral("INSERT INTO acq_info(acquisition_id, key, value)VALUES(%1, 'Compound_Name', ")
            .arg(acquisitionId);
    for (const QString& name : compoundNames)
        allWritten = execute(prefix + quoteText(name) + QStringLiteral(");")) && allWritten;
    return allWritten;
}

bool DocumentDatabase::insertAcquisitionInfo(uint32_t acquisitionId, const QString& key, const QString& value)
{
    // Key and value go through quoteText, so quotes in them are stored as they are.
    return execute(QStringLiteral("INSERT INTO acq_info(acquisition_id, key, value) VALUES(%1,%2,%3);")
                       .arg(number(acquisitionId), quoteText(key), quoteText(value)));
}

bool DocumentDatabase::insertScanGroup(uint32_t scanGroupIndex, uint32_t acquisitionId, uint32_t& scanGroupId)
{
    scanGroupId = 0;
    // The new row's id is returned through execute's rowId.
    return execute(QStringLiteral("INSERT INTO scan_groups(scan_group_index, acquisition_id) VALUES (%1, %2);")
                       .arg(number(scanGroupIndex), number(acquisitionId)),
                   &scanGroupId);
}

bool DocumentDatabase::insertScanGroupType(uint32_t scanGroupId, int32_t scanGroupType, double energy)
{
    // The energy is written with two decimals by fixed2.
    return execute(QStringLiteral("INSERT INTO scan_group_types(scan_group_id, type, energy) VALUES (%1, '%2', %3);")
                       .arg(number(scanGroupId), nolda::scanGroupTypeText(scanGroupType), fixed2(energy)));
}

// Scans and MS/MS rows come once per scan: they go through prepared statements, bound with the very
// texts the statement text would carry, so that SQLite reads every number as it would from the text.
// A number that has no such text (NaN, infinity) or a statement that fails takes the statement text,
// which fails and is reported as it always was.
bool DocumentDatabase::insertScan(const nolda::ScanBase& scan, uint32_t scanGroupId, uint32_t& scanId)
{
    // Zeroed first, so a failed insert returns 0.
    scanId = 0;
    const QString polarity = nolda::polarityText(scan.polarity());
    const QString ionization = nolda::ionizationText(scan.ionization());
    const QString analyzer = nolda::analyzerText(scan.analyzer());
    const QString scanType = nolda::scanTypeText(scan.scanType());
    // Scans that are not MS scans store -1 as in-source collision energy.
    const auto* msScan = dynamic_cast<const nolda::MSScan*>(&scan);
    const double inSourceCE = msScan != nullptr ? msScan->inSourceCE() : -1.0;

    // Both doubles must be finite for the bound path; otherwise the text path below is used.
    if (std::isfinite(scan.startTime()) && std::isfinite(inSourceCE) &&
        stepBound(scanRow_, scanRowText,
                  {static_cast<uint32_t>(scan.id()), scanGroupId, fixed6(scan.startTime()),
                   static_cast<uint32_t>(scan.massSpecPos()), polarity, ionization, analyzer, scanType,
                   general6(inSourceCE), scan.chunkIndex()},
                  &scanId))
        return true;

    QString statement = QStringLiteral(
                            "INSERT INTO scans(scan_index, scan_group_id, time, mass_spec_pos, polarity, ionization, "
                            "analyzer, type, in_source_ce, scan_group_chunk_index) VALUES (%1, %2")
                            .arg(number(static_cast<uint32_t>(scan.id())), number(scanGroupId));
    statement +=
        QStringLiteral(", %1, %2, '%3', '%4'")
            .arg(fixed6(scan.startTime()), number(static_cast<uint32_t>(scan.massSpecPos())), polarity, ionization);
    statement += QStringLiteral(", '%1', '%2', %3").arg(analyzer, scanType, general6(inSourceCE));
    statement += QStringLiteral(", %1);").arg(number(scan.chunkIndex()));
    return execute(statement, &scanId);
}

bool DocumentDatabase::insertMsmsScanData(uint32_t scanId, const nolda::MSMSScan& scan, uint32_t parentScanId)
{
    // Each of the four doubles must be finite before the bound path is tried.
    const QString activation = nolda::activationText(scan.activation());
    if (std::isfinite(scan.precursorMZ()) && std::isfinite(scan.collisionEnergy()) &&
        std::isfinite(scan.precursorWidthMin()) && std::isfinite(scan.precursorWidthMax()) &&
        stepBound(msmsRow_, msmsRowText,
                  {scanId, fixed6(scan.precursorMZ()), parentScanId, general6(scan.collisionEnergy()), activation,
                   general6(scan.precursorWidthMin()), general6(scan.precursorWidthMax()), scan.msmsGroup()}))
        return true;

    QString statement = QStringLiteral(
                            "INSERT INTO msms_scandata(scan_id, precursor_mz, parent_scan_id, collision_energy, "
                            "activation, precursor_width_min, precursor_width_max, msms_group) VALUES (%1")
                            .arg(number(scanId));
    statement +=
        QStringLiteral(", %1, %2, %3, '%4', %5, %6, %7);")
            .arg(fixed6(scan.precursorMZ()), number(parentScanId), general6(scan.collisionEnergy()), activation,
                 general6(scan.precursorWidthMin()), general6(scan.precursorWidthMax()), number(scan.msmsGroup()));
    return execute(statement);
}

bool DocumentDatabase::insertUVScanGroup(uint32_t scanGroupIndex, uint32_t acquisitionId, uint32_t& uvScanGroupId)
{
    // Zeroed first, so a failure returns 0.
    uvScanGroupId = 0;
    return execute(QStringLiteral("INSERT INTO uv_scan_groups(scan_group_index, acquisition_id) VALUES (%1, %2);")
                       .arg(number(scanGroupIndex), number(acquisitionId)),
                   &uvScanGroupId);
}

// Trace names go through quoteText: a name holding a quote is stored as it is instead of breaking
// the statement.
bool DocumentDatabase::insertRadioAcquisition(const QString& name, uint32_t acquisitionId, uint32_t& radioAcquisitionId)
{
    radioAcquisitionId = 0;
    return execute(QStringLiteral("INSERT INTO radio_acquisitions(name, acquisition_id) VALUES (%1, %2);")
                       .arg(quoteText(name), number(acquisitionId)),
                   &radioAcquisitionId);
}

bool DocumentDatabase::insertFluoAcquisition(const QString& name, uint32_t acquisitionId, uint32_t& fluoAcquisitionId)
{
    fluoAcquisitionId = 0;
    return execute(QStringLiteral("INSERT INTO fluo_acquisitions(name, acquisition_id) VALUES (%1, %2);")
                       .arg(quoteText(name), number(acquisitionId)),
                   &fluoAcquisitionId);
}

// --- Bulk rows ----------------------------------------------------------------------------------

bool DocumentDatabase::insertScanGroupChunks(uint32_t scanGroupId, const std::vector<nolda::ScanGroupChunk>& chunks)
{
    // No chunks: nothing is prepared or written.
    if (chunks.empty())
        return true;
    // A few rows per group, with a text: one statement each.
    sqlite3_stmt* statement = prepared(chunkRow_, chunkRowText);
    if (statement == nullptr)
        return false;
    // Chunk indexes start at 1 and count the chunks of this call: three chunks get 1, 2 and 3.
    int position = 1;
    for (const nolda::ScanGroupChunk& chunk : chunks) {
        // Declared inside the loop and bound with SQLITE_STATIC: it lives until the step in the
        // same iteration, and all five parameters are bound again on the next one.
        const QByteArray type = nolda::chunkTypeText(chunk.type()).toUtf8();
        sqlite3_bind_int64(statement, 1, scanGroupId);
        sqlite3_bind_int(statement, 2, position++);
        sqlite3_bind_text(statement, 3, type.constData(), type.size(), SQLITE_STATIC);
        sqlite3_bind_double(statement, 4, chunk.min());
        sqlite3_bind_double(statement, 5, chunk.max());
        if (!stepChunkRow())
            return false;
    }
    return true;
}

bool DocumentDatabase::insertChunkMzs(uint32_t scanGroupId,
                                      const std::map<uint32_t, std::map<double, double>>& chunkMzs)
{
    // The std::map order writes rows by ascending chunk index, then ascending m/z.
    for (const auto& [chunkIndex, mzs] : chunkMzs)
        for (const auto& [mz, driftTime] : mzs)
            if (!addRow(chunkMzRows_, scanGroupId, chunkIndex, mz, driftTime))
                return false;
    return true;
}

bool DocumentDatabase::insertChunkCcs(uint32_t scanGroupId,
                                      const std::map<uint32_t, std::map<int32_t, std::map<double, double>>>& chunkCcs)
{
    // The charge goes last, after m/z and CCS, following the order the buffer's row expects.
    for (const auto& [chunkIndex, charges] : chunkCcs)
        for (const auto& [z, mzs] : charges)
            for (const auto& [mz, ccs] : mzs)
                if (!addRow(chunkCcsRows_, scanGroupId, chunkIndex, mz, ccs, z))
                    return false;
    return true;
}

bool DocumentDatabase::insertSpectrum(uint32_t scanId, const nolda::Spectrum& spectrum)
{
    // Example: with 5 rows already pending, a saturated point is recorded at position 5; a flush
    // of 8 rows ending at id 108 starts at 101, so its saturated row gets id 106.
    for (const nolda::SpectrumPoint& point : spectrum) {
        // Its place among the points not yet written: its id is known once they are.
        if (point.saturated)
            saturatedPending_.push_back(pointRows_.pending());
        if (!addRow(pointRows_, scanId, point.mz, point.signal))
            return false;
    }
    return true;
}

bool DocumentDatabase::insertUVScan(uint32_t uvScanGroupId, const nolda::UVScan& scan)
{
    // The scan row is written at once to get its id; only its points are buffered.
    uint32_t uvScanId = 0;
    if (!execute(QStringLiteral("INSERT INTO uv_scans(scan_index, uv_scan_group_id, time) VALUES (%1, %2, %3)")
                     .arg(number(scan.id()), number(uvScanGroupId), fixed6(scan.time())),
                 &uvScanId))
        return false;
    for (const nolda::UVPoint& point : scan.points())
        if (!addRow(uvPointRows_, uvScanId, point.wavelength, point.signal))
            return false;
    return true;
}

bool DocumentDatabase::insertTracePoints(BulkRows& rows, uint32_t chromatogramId, const nolda::Trace& trace)
{
    // Shared by the radio and fluorescence chromatograms; each passes its own buffer.
    for (const auto& [time, value] : trace.points())
        if (!addRow(rows, chromatogramId, time, value))
            return false;
    return true;
}

bool DocumentDatabase::insertRadioChromatogram(uint32_t radioAcquisitionId, const nolda::Trace& trace)
{
    uint32_t chromatogramId = 0;
    // The && writes the points only after the chromatogram row has its id.
    return execute(QStringLiteral("INSERT INTO radio_chromatograms(radio_acquisition_id, name) VALUES (%1, %2)")
                       .arg(number(radioAcquisitionId), quoteText(trace.name())),
                   &chromatogramId) &&
           insertTracePoints(radioPointRows_, chromatogramId, trace);
}

bool DocumentDatabase::insertFluoChromatogram(uint32_t fluoAcquisitionId, const nolda::Trace& trace)
{
    uint32_t chromatogramId = 0;
    // Same order as the radio chromatograms, writing into the fluorescence buffer.
    return execute(QStringLiteral("INSERT INTO fluo_chromatograms(fluo_acquisition_id, name) VALUES (%1, %2)")
                       .arg(number(fluoAcquisitionId), quoteText(trace.name())),
                   &chromatogramId) &&
           insertTracePoints(fluoPointRows_, chromatogramId, trace);
}

bool DocumentDatabase::insertMrmTransitions(uint32_t acquisitionId,
                                            const std::map<double, std::vector<double>>& transitions)
{
    // Each product gives one row; the acquisition id goes last, after precursor and product.
    for (const auto& [precursor, products] : transitions)
        for (double product : products)
            if (!addRow(mrmRows_, precursor, product, acquisitionId))
                return false;
    return true;
}

}  // namespace orvo
