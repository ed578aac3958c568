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
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace orvo {
namespace {

const char* const bulkStatementTexts[] = {
    "INSERT INTO scan_group_chunks(scan_group_id, chunk_index, type, min, max) VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO scan_group_chunk_mzs(scan_group_id, chunk_index, mz, drift_time) VALUES (?, ?, ?, ?)",
    "INSERT INTO scan_group_chunk_ccs(scan_group_id, chunk_index, mz, ccs, z) VALUES (?, ?, ?, ?, ?)",
    "INSERT INTO ms_specdata(scan_id, mz, signal) VALUES (?, ?, ?)",
    "INSERT INTO ms_saturated_data(ms_specdata_id) VALUES (?)",
    "INSERT INTO uv_specdata(uv_scan_id, wavelength, signal) VALUES (?, ?, ?)",
    "INSERT INTO radio_chromatogram_data(radio_chromatogram_id, time, cpm) VALUES (?, ?, ?)",
    "INSERT INTO fluo_chromatogram_data(fluo_chromatogram_id, time, signal) VALUES (?, ?, ?)",
    "INSERT INTO mrm_transition(mz_precursor, mz_product,acquisition_id) VALUES(?,?,?);",
};

// SQLite's busy and locked states (extended codes included): another process holds the document.
bool isBusy(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString number(uint32_t value)
{
    return QString::number(value);
}
QString number(int32_t value)
{
    return QString::number(value);
}

}  // namespace

DocumentDatabase::DocumentDatabase(const QString& connectionName)
    : connectionName_(connectionName), database_(QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName))
{
}

DocumentDatabase::~DocumentDatabase()
{
    discard();
    database_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

sqlite3* DocumentDatabase::nativeConnection() const
{
    return nativeHandle(database_);
}

bool DocumentDatabase::failOpen(const QString& reason)
{
    log(kelt::log::CRITICAL, QStringLiteral("Couldn't bootstrap document database: ") + reason);
    return false;
}

bool DocumentDatabase::abandonOpen(const QString& reason)
{
    discard();
    return failOpen(busy_ ? documentInUseText(fileName_) : reason);
}

bool DocumentDatabase::open(const QString& path, bool createNew)
{
    QString target;
    if (!resolveTarget(path, target))
        return false;
    const OutputTargetKind existing = inspectOutputTarget(target);
    if (!createNew && existing != OutputTargetKind::Missing && existing != OutputTargetKind::EmptyFile)
        return connectTo(target, Access::Append);
    return stageNewFile(target) && connectTo(staged_.path(), Access::NewDocument) && createSchema();
}

DocumentDatabase::CopyOutcome DocumentDatabase::openCopy(const QString& source, const QString& path)
{
    QString target;
    if (!resolveTarget(path, target) || !stageNewFile(target))
        return CopyOutcome::OpenFailed;
    QString error;
    if (!copyDocument(source, staged_.descriptor(), busyTimeoutMs, error)) {
        log(kelt::log::ERROR, QStringLiteral("Couldn't copy %1. Error: %2").arg(source, error));
        staged_.discard();
        return CopyOutcome::CopyFailed;
    }
    return connectTo(staged_.path(), Access::NewDocument) ? CopyOutcome::Opened : CopyOutcome::OpenFailed;
}

bool DocumentDatabase::openForReading(const QString& path)
{
    return startOpening(path) && connectTo(path, Access::Read);
}

bool DocumentDatabase::startOpening(const QString& path)
{
    if (database_.isOpen())
        return failOpen(QStringLiteral("Unable to open a new file. Document database is already open"));
    fileName_ = path;
    busy_ = false;
    return true;
}

bool DocumentDatabase::resolveTarget(const QString& path, QString& target)
{
    if (!startOpening(path))
        return false;
    target = resolveOutputTarget(path);
    const OutputTargetKind existing = inspectOutputTarget(target);
    if (existing == OutputTargetKind::Directory || existing == OutputTargetKind::Special)
        return failOpen(
            QStringLiteral("Unable to replace '%1': it is %2").arg(path, describeUnreplaceableKind(existing)));
    return true;
}

bool DocumentDatabase::stageNewFile(const QString& target)
{
    if (staged_.create(target))
        return true;
    log(kelt::log::ERROR,
        QStringLiteral("Couldn't open database file %1. Error: %2").arg(fileName_, staged_.errorText()));
    return failOpen(QStringLiteral("Unable to open database file"));
}

bool DocumentDatabase::connectTo(const QString& file, Access access)
{
    database_.setDatabaseName(file);
    if (!database_.open()) {
        log(kelt::log::ERROR,
            QStringLiteral("Couldn't open database file %1. Error: %2").arg(fileName_, database_.lastError().text()));
        return abandonOpen(QStringLiteral("Unable to open database file"));
    }
    access_ = access;
    // SQLite opens by name: make sure the name still led to the file created for this document.
    if (access == Access::NewDocument && !staged_.isUntouched())
        return abandonOpen(
            QStringLiteral("The temporary file '%1' was replaced by another program").arg(staged_.path()));
    sqlite3_busy_timeout(nativeConnection(), busyTimeoutMs);
    if (!applySettings())
        return abandonOpen(QStringLiteral("Unable to initialize SQLite options"));
    if (!beginTransaction())
        return abandonOpen(QStringLiteral("Unable to begin transaction"));
    return true;
}

bool DocumentDatabase::applySettings()
{
    QStringList pragmas{QStringLiteral("PRAGMA cache_size=20000")};
    if (access_ == Access::NewDocument)
        pragmas << QStringLiteral("PRAGMA synchronous=OFF") << QStringLiteral("PRAGMA journal_mode=OFF");
    else if (access_ == Access::Append)
        pragmas << QStringLiteral("PRAGMA synchronous=OFF") << QStringLiteral("PRAGMA journal_mode=DELETE");
    QSqlQuery query(database_);
    for (const QString& pragma : pragmas) {
        if (!query.exec(pragma)) {
            busy_ = isBusy(query.lastError());
            reportQueryError(query);
            return false;
        }
    }
    return true;
}

bool DocumentDatabase::createSchema()
{
    return createDocumentSchema(database_) || abandonOpen(QStringLiteral("Unable to initialize the database schema"));
}

bool DocumentDatabase::close()
{
    if (!database_.isOpen())
        return true;
    finalizeStatements();
    bool kept = !inTransaction_ || commit();
    if (inTransaction_)
        rollback();
    database_.close();
    if (access_ == Access::NewDocument)
        kept = kept && publish();
    staged_.discard();
    access_ = Access::Closed;
    return kept;
}

bool DocumentDatabase::publish()
{
    ReplacementGuard guard;
    if (!guard.acquire(staged_.target(), busyTimeoutMs)) {
        log(kelt::log::ERROR, documentInUseText(fileName_));
        return false;
    }
    if (!staged_.publish()) {
        log(kelt::log::ERROR, QStringLiteral("Couldn't put the new document in place of %1. Error: %2")
                                  .arg(fileName_, staged_.errorText()));
        return false;
    }
    return true;
}

void DocumentDatabase::discard()
{
    finalizeStatements();
    if (inTransaction_)
        rollback();
    if (database_.isOpen())
        database_.close();
    staged_.discard();
    access_ = Access::Closed;
}

void DocumentDatabase::finalizeStatements()
{
    // Statements must be gone before SQLite lets the connection close.
    for (NativeStatement& statement : bulk_)
        statement.finalize();
}

bool DocumentDatabase::beginTransaction()
{
    // A writer takes the write lock at once: a second writer is told the document is in use when it
    // opens it, not after it has written half its rows.
    QSqlQuery query(database_);
    if (!query.exec(access_ == Access::Read ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"))) {
        busy_ = isBusy(query.lastError());
        log(kelt::log::ERROR, QStringLiteral("Couldn't start DB transaction. Error: %1").arg(query.lastError().text()));
        return false;
    }
    inTransaction_ = true;
    return true;
}

bool DocumentDatabase::commit()
{
    inTransaction_ = false;
    if (!database_.commit()) {
        log(kelt::log::ERROR,
            QStringLiteral("Couldn't commit DB transaction. Error: %1").arg(database_.lastError().text()));
        // A reader that keeps the document locked for longer than the busy timeout.
        if (isBusy(database_.lastError()))
            log(kelt::log::ERROR, documentInUseText(fileName_));
        // A commit refused for a lock leaves the transaction open; it is rolled back by close().
        inTransaction_ = sqlite3_get_autocommit(nativeConnection()) == 0;
        return false;
    }
    return true;
}

void DocumentDatabase::rollback()
{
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

sqlite3_stmt* DocumentDatabase::bulkStatement(BulkStatement which)
{
    NativeStatement& statement = bulk_[which];
    if (!statement.isPrepared() &&
        !statement.prepare(nativeConnection(), QString::fromLatin1(bulkStatementTexts[which]))) {
        reportQueryError(statement.errorText(), statement.text());
        return nullptr;
    }
    return statement.get();
}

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

bool DocumentDatabase::stepRow(BulkStatement which)
{
    // The page cache of 20000 pages alone would take some 80 MiB next to the acquisition.
    if (++rowsSinceCacheCheck_ == 16384) {
        rowsSinceCacheCheck_ = 0;
        boundPageCache();
    }
    sqlite3_stmt* statement = bulk_[which].get();
    const int result = sqlite3_step(statement);
    if (result != SQLITE_DONE) {
        // The connection's message belongs to this step only until the reset below.
        const QString error = bulk_[which].errorText();
        sqlite3_reset(statement);
        reportQueryError(error, bulk_[which].text());
        return false;
    }
    sqlite3_reset(statement);
    return true;
}

// --- One-off rows -------------------------------------------------------------------------------

bool DocumentDatabase::insertAcquisition(const nolda::Acquisition& acquisition, const QStringList& compoundNames,
                                         uint32_t& acquisitionId)
{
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
    return execute(QStringLiteral("INSERT INTO acq_info(acquisition_id, key, value) VALUES(%1,%2,%3);")
                       .arg(number(acquisitionId), quoteText(key), quoteText(value)));
}

bool DocumentDatabase::insertScanGroup(uint32_t scanGroupIndex, uint32_t acquisitionId, uint32_t& scanGroupId)
{
    scanGroupId = 0;
    return execute(QStringLiteral("INSERT INTO scan_groups(scan_group_index, acquisition_id) VALUES (%1, %2);")
                       .arg(number(scanGroupIndex), number(acquisitionId)),
                   &scanGroupId);
}

bool DocumentDatabase::insertScanGroupType(uint32_t scanGroupId, int32_t scanGroupType, double energy)
{
    return execute(QStringLiteral("INSERT INTO scan_group_types(scan_group_id, type, energy) VALUES (%1, '%2', %3);")
                       .arg(number(scanGroupId), nolda::scanGroupTypeText(scanGroupType), fixed2(energy)));
}

bool DocumentDatabase::insertScan(const nolda::ScanBase& scan, uint32_t scanGroupId, uint32_t& scanId)
{
    scanId = 0;
    const QString polarity = nolda::polarityText(scan.polarity());
    const QString ionization = nolda::ionizationText(scan.ionization());
    const QString analyzer = nolda::analyzerText(scan.analyzer());
    const QString scanType = nolda::scanTypeText(scan.scanType());
    const auto* msScan = dynamic_cast<const nolda::MSScan*>(&scan);
    const double inSourceCE = msScan != nullptr ? msScan->inSourceCE() : -1.0;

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
    const QString activation = nolda::activationText(scan.activation());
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
    if (chunks.empty())
        return true;
    sqlite3_stmt* statement = bulkStatement(ChunkRow);
    if (statement == nullptr)
        return false;
    int position = 1;
    for (const nolda::ScanGroupChunk& chunk : chunks) {
        const QByteArray type = nolda::chunkTypeText(chunk.type()).toUtf8();
        sqlite3_bind_int64(statement, 1, scanGroupId);
        sqlite3_bind_int(statement, 2, position++);
        sqlite3_bind_text(statement, 3, type.constData(), type.size(), SQLITE_STATIC);
        sqlite3_bind_double(statement, 4, chunk.min());
        sqlite3_bind_double(statement, 5, chunk.max());
        if (!stepRow(ChunkRow))
            return false;
    }
    return true;
}

bool DocumentDatabase::insertChunkMzs(uint32_t scanGroupId,
                                      const std::map<uint32_t, std::map<double, double>>& chunkMzs)
{
    if (chunkMzs.empty())
        return true;
    sqlite3_stmt* statement = bulkStatement(ChunkMzRow);
    if (statement == nullptr)
        return false;
    for (const auto& [chunkIndex, mzs] : chunkMzs) {
        for (const auto& [mz, driftTime] : mzs) {
            sqlite3_bind_int64(statement, 1, scanGroupId);
            sqlite3_bind_int64(statement, 2, chunkIndex);
            sqlite3_bind_double(statement, 3, mz);
            sqlite3_bind_double(statement, 4, driftTime);
            if (!stepRow(ChunkMzRow))
                return false;
        }
    }
    return true;
}

bool DocumentDatabase::insertChunkCcs(uint32_t scanGroupId,
                                      const std::map<uint32_t, std::map<int32_t, std::map<double, double>>>& chunkCcs)
{
    if (chunkCcs.empty())
        return true;
    sqlite3_stmt* statement = bulkStatement(ChunkCcsRow);
    if (statement == nullptr)
        return false;
    for (const auto& [chunkIndex, charges] : chunkCcs) {
        for (const auto& [z, mzs] : charges) {
            for (const auto& [mz, ccs] : mzs) {
                sqlite3_bind_int64(statement, 1, scanGroupId);
                sqlite3_bind_int64(statement, 2, chunkIndex);
                sqlite3_bind_double(statement, 3, mz);
                sqlite3_bind_double(statement, 4, ccs);
                sqlite3_bind_int(statement, 5, z);
                if (!stepRow(ChunkCcsRow))
                    return false;
            }
        }
    }
    return true;
}

bool DocumentDatabase::insertSpectrum(uint32_t scanId, const nolda::Spectrum& spectrum)
{
    // Both statements are ready before the first point, so a failure leaves no partial spectrum.
    sqlite3_stmt* pointStatement = bulkStatement(SpectrumPointRow);
    sqlite3_stmt* saturatedStatement = pointStatement != nullptr ? bulkStatement(SaturatedPointRow) : nullptr;
    if (saturatedStatement == nullptr)
        return false;
    sqlite3* db = nativeConnection();
    for (const nolda::SpectrumPoint& point : spectrum) {
        sqlite3_bind_int64(pointStatement, 1, scanId);
        sqlite3_bind_double(pointStatement, 2, point.mz);
        sqlite3_bind_double(pointStatement, 3, point.signal);
        if (!stepRow(SpectrumPointRow))
            return false;
        if (point.saturated) {
            sqlite3_bind_int64(saturatedStatement, 1, sqlite3_last_insert_rowid(db));
            if (!stepRow(SaturatedPointRow))
                return false;
        }
    }
    return true;
}

bool DocumentDatabase::insertUVScan(uint32_t uvScanGroupId, const nolda::UVScan& scan)
{
    uint32_t uvScanId = 0;
    if (!execute(QStringLiteral("INSERT INTO uv_scans(scan_index, uv_scan_group_id, time) VALUES (%1, %2, %3)")
                     .arg(number(scan.id()), number(uvScanGroupId), fixed6(scan.time())),
                 &uvScanId))
        return false;
    if (scan.points().empty())
        return true;
    sqlite3_stmt* statement = bulkStatement(UVPointRow);
    if (statement == nullptr)
        return false;
    for (const nolda::UVPoint& point : scan.points()) {
        sqlite3_bind_int64(statement, 1, uvScanId);
        sqlite3_bind_double(statement, 2, point.wavelength);
        sqlite3_bind_double(statement, 3, point.signal);
        if (!stepRow(UVPointRow))
            return false;
    }
    return true;
}

bool DocumentDatabase::insertTracePoints(BulkStatement which, uint32_t chromatogramId, const nolda::Trace& trace)
{
    if (trace.points().empty())
        return true;
    sqlite3_stmt* statement = bulkStatement(which);
    if (statement == nullptr)
        return false;
    for (const auto& [time, value] : trace.points()) {
        sqlite3_bind_int64(statement, 1, chromatogramId);
        sqlite3_bind_double(statement, 2, time);
        sqlite3_bind_double(statement, 3, value);
        if (!stepRow(which))
            return false;
    }
    return true;
}

bool DocumentDatabase::insertRadioChromatogram(uint32_t radioAcquisitionId, const nolda::Trace& trace)
{
    uint32_t chromatogramId = 0;
    return execute(QStringLiteral("INSERT INTO radio_chromatograms(radio_acquisition_id, name) VALUES (%1, %2)")
                       .arg(number(radioAcquisitionId), quoteText(trace.name())),
                   &chromatogramId) &&
           insertTracePoints(RadioPointRow, chromatogramId, trace);
}

bool DocumentDatabase::insertFluoChromatogram(uint32_t fluoAcquisitionId, const nolda::Trace& trace)
{
    uint32_t chromatogramId = 0;
    return execute(QStringLiteral("INSERT INTO fluo_chromatograms(fluo_acquisition_id, name) VALUES (%1, %2)")
                       .arg(number(fluoAcquisitionId), quoteText(trace.name())),
                   &chromatogramId) &&
           insertTracePoints(FluoPointRow, chromatogramId, trace);
}

bool DocumentDatabase::insertMrmTransitions(uint32_t acquisitionId,
                                            const std::map<double, std::vector<double>>& transitions)
{
    sqlite3_stmt* statement = bulkStatement(MrmTransitionRow);
    if (statement == nullptr)
        return false;
    for (const auto& [precursor, products] : transitions) {
        for (double product : products) {
            sqlite3_bind_double(statement, 1, precursor);
            sqlite3_bind_double(statement, 2, product);
            sqlite3_bind_int64(statement, 3, acquisitionId);
            if (!stepRow(MrmTransitionRow))
                return false;
        }
    }
    return true;
}

}  // namespace orvo
