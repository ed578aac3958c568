/*
 * Builds the document's tables and its three-row version stamp, and reads that stamp back.
 * createDocumentSchema runs every CREATE text from documentSchemaStatements in order on one query,
 * then inserts the FORMAT_MAJOR, FORMAT_MINOR and FORMAT_PATCH rows into info. readDocumentVersion
 * runs one SELECT per part and stores each result in the matching DocumentVersion field through a
 * member pointer. Both work on the caller's connection and inside whatever transaction it has
 * open: nothing here begins, commits or rolls back.
 */
#include "document/document_schema.h"

#include "diag/log.h"
#include "document/sql_text.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace orvo {

QString DocumentVersion::text() const
{
    // Each chained arg fills the lowest-numbered placeholder still left, so %1, %2 and %3 take
    // major, minor and patch in turn; 0, 9, 0 gives "0.9.0".
    return QStringLiteral("%1.%2.%3").arg(formatMajor).arg(formatMinor).arg(formatPatch);
}

const QStringList& documentSchemaStatements()
{
    // The list is built once, on the first call, and the same object is returned for the rest of
    // the run. info comes first, so the stamp rows inserted after the loop find their table.
    static const QStringList statements{
        QStringLiteral("CREATE TABLE info(key TEXT PRIMARY KEY, value TEXT);"),
        QStringLiteral("CREATE TABLE acquisitions(id INTEGER PRIMARY KEY, name TEXT, mode TEXT, device TEXT, "
                       "solution TEXT, time REAL);"),
        QStringLiteral("CREATE TABLE acq_info(id INTEGER PRIMARY KEY, acquisition_id INTEGER, key TEXT, value TEXT);"),
        QStringLiteral("CREATE TABLE scan_groups(id INTEGER PRIMARY KEY, scan_group_index INTEGER, acquisition_id "
                       "INTEGER, UNIQUE (scan_group_index, acquisition_id));"),
        QStringLiteral("CREATE TABLE scan_group_types(id INTEGER PRIMARY KEY, scan_group_id INTEGER, type TEXT, "
                       "energy REAL)"),
        QStringLiteral("CREATE TABLE scan_group_chunks(id INTEGER PRIMARY KEY, scan_group_id INTEGER, chunk_index "
                       "INTEGER, type TEXT, min REAL DEFAULT -1.0, max REAL DEFAULT -1.0)"),
        QStringLiteral("CREATE TABLE scan_group_chunk_mzs(id INTEGER PRIMARY KEY, scan_group_id INTEGER, "
                       "chunk_index INTEGER, mz REAL, drift_time REAL)"),
        QStringLiteral("CREATE TABLE scan_group_chunk_ccs(id INTEGER PRIMARY KEY, scan_group_id INTEGER, "
                       "chunk_index INTEGER, mz REAL, ccs REAL, z INTEGER DEFAULT 1)"),
        QStringLiteral("CREATE TABLE scans(id INTEGER PRIMARY KEY, scan_index INTEGER, scan_group_id INTEGER, "
                       "time REAL, mass_spec_pos INTEGER, polarity TEXT, ionization TEXT, analyzer TEXT, type TEXT, "
                       "in_source_ce REAL, scan_group_chunk_index INTEGER DEFAULT -1, UNIQUE(scan_index, "
                       "scan_group_id));"),
        QStringLiteral("CREATE TABLE msms_scandata(scan_id INTEGER PRIMARY KEY, precursor_mz REAL, parent_scan_id "
                       "INTEGER, collision_energy REAL, activation TEXT, precursor_width_min REAL DEFAULT 0.0, "
                       "precursor_width_max REAL DEFAULT 0.0,msms_group INTEGER DEFAULT -1);"),
        QStringLiteral("CREATE TABLE ms_specdata(id INTEGER PRIMARY KEY, scan_id INTEGER, mz REAL, signal REAL);"),
        QStringLiteral("CREATE TABLE ms_saturated_data(id INTEGER PRIMARY KEY, ms_specdata_id INTEGER);"),
        QStringLiteral("CREATE TABLE uv_scan_groups(id INTEGER PRIMARY KEY, scan_group_index INTEGER, "
                       "acquisition_id INTEGER, UNIQUE (scan_group_index, acquisition_id));"),
        QStringLiteral("CREATE TABLE uv_scans(id INTEGER PRIMARY KEY, scan_index INTEGER, uv_scan_group_id "
                       "INTEGER, time REAL, UNIQUE(scan_index, uv_scan_group_id));"),
        QStringLiteral("CREATE TABLE uv_specdata(id INTEGER PRIMARY KEY, uv_scan_id INTEGER, wavelength REAL, "
                       "signal REAL);"),
        QStringLiteral("CREATE TABLE radio_acquisitions(id INTEGER PRIMARY KEY, acquisition_id INTEGER, name TEXT)"),
        QStringLiteral("CREATE TABLE radio_chromatograms(id INTEGER PRIMARY KEY, radio_acquisition_id INTEGER, "
                       "name TEXT)"),
        QStringLiteral("CREATE TABLE radio_chromatogram_data(id INTEGER PRIMARY KEY, radio_chromatogram_id "
                       "INTEGER, time REAL, cpm REAL)"),
        QStringLiteral("CREATE TABLE fluo_acquisitions(id INTEGER PRIMARY KEY, acquisition_id INTEGER, name TEXT)"),
        QStringLiteral("CREATE TABLE fluo_chromatograms(id INTEGER PRIMARY KEY, fluo_acquisition_id INTEGER, "
                       "name TEXT)"),
        QStringLiteral("CREATE TABLE fluo_chromatogram_data(id INTEGER PRIMARY KEY, fluo_chromatogram_id INTEGER, "
                       "time REAL, signal REAL)"),
        QStringLiteral("CREATE TABLE mrm_transition(id INTEGER PRIMARY KEY, mz_precursor, mz_product "
                       "REAL,acquisition_id INTEGER);"),
    };
    return statements;
}

bool createDocumentSchema(QSqlDatabase& database)
{
    // One query object is reused for every statement; each exec replaces what the previous one
    // held.
    QSqlQuery query(database);
    for (const QString& statement : documentSchemaStatements()) {
        // The first failure ends the function: tables created before it stay and are undone only
        // if the caller rolls back.
        if (!query.exec(statement)) {
            log(kelt::log::CRITICAL, "Creation of LC/MS schema failed");
            reportQueryError(query);
            return false;
        }
    }
    // %1 becomes the number, so minor 9 gives VALUES('FORMAT_MINOR','9'), stored as text in the
    // value column.
    const struct {
        const char* statement;
        unsigned number;
    } stamps[] = {
        {"INSERT INTO info(key, value) VALUES('FORMAT_MAJOR','%1');", documentFormatMajor},
        {"INSERT INTO info(key, value) VALUES('FORMAT_MINOR','%1');", documentFormatMinor},
        {"INSERT INTO info(key, value) VALUES('FORMAT_PATCH','%1');", documentFormatPatch},
    };
    // Unlike the table loop, a failed stamp row does not stop the others; a false result may leave
    // some stamp rows written. info.key is the primary key, so stamping a document that already
    // has these keys fails on each duplicate.
    bool stamped = true;
    for (const auto& stamp : stamps) {
        if (!query.exec(QString::fromLatin1(stamp.statement).arg(stamp.number))) {
            reportQueryError(query);
            stamped = false;
        }
    }
    return stamped;
}

bool readDocumentVersion(QSqlDatabase& database, DocumentVersion& version)
{
    const struct {
        const char* statement;
        unsigned DocumentVersion::*number;
    } parts[] = {
        {"SELECT value FROM info WHERE key = 'FORMAT_MAJOR';", &DocumentVersion::formatMajor},
        {"SELECT value FROM info WHERE key = 'FORMAT_MINOR';", &DocumentVersion::formatMinor},
        {"SELECT value FROM info WHERE key = 'FORMAT_PATCH';", &DocumentVersion::formatPatch},
    };
    // Reset first, so a missing row reads as 0 rather than a stale value; after a failed query,
    // parts read before it stay set and the rest stay 0.
    version = DocumentVersion();
    for (const auto& part : parts) {
        // A fresh forward-only query per part: only one next() is needed, so no result rows are
        // cached for scrolling back.
        QSqlQuery query(database);
        query.setForwardOnly(true);
        if (!query.exec(QString::fromLatin1(part.statement))) {
            reportQueryError(query);
            return false;
        }
        // Only the first matching row is read. toUInt gives 0 for text that is no unsigned number,
        // so '9' becomes 9 but a malformed value reads as 0 without failing.
        if (query.next())
            version.*part.number = query.value(0).toUInt();
    }
    return true;
}

}  // namespace orvo
