/*
 * Turns one in-memory acquisition into rows of a document opened through DocumentDatabase.
 * SQLExporter opens the file and hands it to SQLExporterPrivate::write, which inserts the
 * acquisition row first, then its metadata, scan groups (each scan followed recursively by its
 * children), UV scan groups, MRM transitions and radio and fluorescence traces. Each insert
 * returns the new row's id through an out-parameter, and that id is passed down to the rows that
 * belong to it. Progress is kept in the private exportCount and emitted through the public
 * object's signals.
 */
#include "document/sql_exporter.h"

#include "diag/log.h"
#include "document/document_database.h"
#include "model/acquisition.h"

namespace orvo {

// The write of one acquisition: rows go out depth-first, in the order they are read back, and every
// step stops the write at its first failure.
class SQLExporterPrivate {
public:
    // `q` points back to the owning SQLExporter, so signals can be emitted from it. The private
    // object does not own it.
    explicit SQLExporterPrivate(SQLExporter* q) : q(q) {}

    bool write(DocumentDatabase& db, const nolda::Acquisition& acquisition, const QStringList& compoundNames,
               const QMultiMap<QString, QString>& metadata);

    SQLExporter* const q;
    // This holds the last position sent by exportAdvanced. write resets it, so each export on the
    // same exporter counts from 1 again.
    uint32_t exportCount = 0;

private:
    bool writeScanGroup(DocumentDatabase& db, const nolda::ScanGroup& group, uint32_t acquisitionId);
    bool writeScan(DocumentDatabase& db, const nolda::ScanBase& scan, uint32_t scanGroupId, uint32_t parentScanId);
    bool writeUVScanGroup(DocumentDatabase& db, const nolda::UVScanGroup& group, uint32_t acquisitionId);
    bool writeTraces(DocumentDatabase& db, const nolda::Acquisition& acquisition, uint32_t acquisitionId);
    // The pre-increment means the first counted scan reports position 1, not 0.
    void advance() { emit q->exportAdvanced(++exportCount); }
};

SQLExporter::SQLExporter(QObject* parent) : QObject(parent), d(std::make_unique<SQLExporterPrivate>(this)) {}

SQLExporter::~SQLExporter() = default;

bool SQLExporter::exportAcquisition(const nolda::Acquisition& acquisition, const QString& path, bool append,
                                    const QString& connectionName, const QStringList& compoundNames,
                                    const QMultiMap<QString, QString>& metadata)
{
    // The document commits and closes when it goes out of scope, on every path out of here.
    DocumentDatabase db(connectionName);
    // The second argument is true when a new document is wanted, and false when rows are added to
    // an existing one.
    if (!db.open(path, !append)) {
        log(kelt::log::ERROR, QStringLiteral("Unable to open document: ") + path);
        return false;
    }
    // A commit that fails (a full disk, a file size limit) loses the rows: that is no success.
    if (!d->write(db, acquisition, compoundNames, metadata) || !db.close()) {
        log(kelt::log::ERROR, "Unable to save acquisition data");
        return false;
    }
    return true;
}

bool SQLExporterPrivate::write(DocumentDatabase& db, const nolda::Acquisition& acquisition,
                               const QStringList& compoundNames, const QMultiMap<QString, QString>& metadata)
{
    exportCount = 0;
    emit q->exportStarted(QString(), 0);

    // This receives the id of the new acquisition row. Every metadata row, scan group, UV group,
    // transition and trace is tied to this id.
    uint32_t acquisitionId = 0;
    if (!db.insertAcquisition(acquisition, compoundNames, acquisitionId))
        return false;
    // A QMultiMap iterates in key order. A key with several values gives one row for each value.
    for (auto pair = metadata.cbegin(); pair != metadata.cend(); ++pair)
        if (!db.insertAcquisitionInfo(acquisitionId, pair.key(), pair.value()))
            return false;
    for (const nolda::ScanGroup& group : acquisition.scanGroups())
        if (!writeScanGroup(db, group, acquisitionId))
            return false;
    for (const nolda::UVScanGroup& group : acquisition.uvScanGroups())
        if (!writeUVScanGroup(db, group, acquisitionId))
            return false;
    if (!db.insertMrmTransitions(acquisitionId, acquisition.mrmTransitions()))
        return false;
    if (!writeTraces(db, acquisition, acquisitionId))
        return false;
    emit q->exportFinished();
    return true;
}

bool SQLExporterPrivate::writeScanGroup(DocumentDatabase& db, const nolda::ScanGroup& group, uint32_t acquisitionId)
{
    uint32_t scanGroupId = 0;
    // The chain of inserts stops at the first one that fails. The later tables for this group are
    // then never written.
    if (!db.insertScanGroup(static_cast<uint32_t>(group.id()), acquisitionId, scanGroupId) ||
        !db.insertScanGroupType(scanGroupId, group.type(), group.energy()) ||
        !db.insertScanGroupChunks(scanGroupId, group.chunks()) || !db.insertChunkMzs(scanGroupId, group.chunkMzs()) ||
        !db.insertChunkCcs(scanGroupId, group.chunkCcs()))
        return false;
    // Top-level scans get 0 as their parent id. writeScan passes 0 on to insertMsmsScanData for
    // them.
    for (const auto& scan : group.scans())
        if (!writeScan(db, *scan, scanGroupId, 0))
            return false;
    return true;
}

// A scan, its points, its MS/MS data, then its descendants below it; counted after them.
bool SQLExporterPrivate::writeScan(DocumentDatabase& db, const nolda::ScanBase& scan, uint32_t scanGroupId,
                                   uint32_t parentScanId)
{
    uint32_t scanId = 0;
    if (!db.insertScan(scan, scanGroupId, scanId) || !db.insertSpectrum(scanId, scan.spectrum()))
        return false;
    // Only scans whose dynamic type is MSMSScan get an MS/MS data row. Other scans skip this step.
    if (const auto* msms = dynamic_cast<const nolda::MSMSScan*>(&scan))
        if (!db.insertMsmsScanData(scanId, *msms, parentScanId))
            return false;
    // The children are given this scan's new id as their parent. For example, an unchunked scan
    // with two unchunked children emits positions 1 and 2 for the children and 3 for itself.
    for (const auto& child : scan.children())
        if (!writeScan(db, *child, scanGroupId, scanId))
            return false;
    // A chunked acquisition repeats each scan once per chunk; it advances once per chunk-1 scan.
    if (scan.chunkIndex() == -1 || scan.chunkIndex() == 1)
        advance();
    return true;
}

bool SQLExporterPrivate::writeUVScanGroup(DocumentDatabase& db, const nolda::UVScanGroup& group, uint32_t acquisitionId)
{
    uint32_t uvScanGroupId = 0;
    if (!db.insertUVScanGroup(group.id(), acquisitionId, uvScanGroupId))
        return false;
    for (const nolda::UVScan& scan : group.scans()) {
        if (!db.insertUVScan(uvScanGroupId, scan))
            return false;
        // Every UV scan is counted, with no chunk test, and right after its own row is written.
        advance();
    }
    return true;
}

bool SQLExporterPrivate::writeTraces(DocumentDatabase& db, const nolda::Acquisition& acquisition,
                                     uint32_t acquisitionId)
{
    // The radio data is written only when it has a name, while the fluorescence data below is
    // written only when it has traces. A fluorescence acquisition with traces but no name is
    // therefore still written.
    const nolda::TraceAcquisition& radio = acquisition.radio();
    // The second value logged is 1 when the radio data is named, and 0 otherwise.
    log(kelt::log::INFO, QStringLiteral("Checking if there are RAD adquisition data:: %1 %2 ")
                             .arg(radio.name(), radio.name().isEmpty() ? QStringLiteral("0") : QStringLiteral("1")));
    if (!radio.name().isEmpty()) {
        uint32_t radioId = 0;
        if (!db.insertRadioAcquisition(radio.name(), acquisitionId, radioId))
            return false;
        for (const nolda::Trace& trace : radio.traces())
            if (!db.insertRadioChromatogram(radioId, trace))
                return false;
    }
    const nolda::TraceAcquisition& fluo = acquisition.fluo();
    if (!fluo.traces().empty()) {
        uint32_t fluoId = 0;
        if (!db.insertFluoAcquisition(fluo.name(), acquisitionId, fluoId))
            return false;
        for (const nolda::Trace& trace : fluo.traces())
            if (!db.insertFluoChromatogram(fluoId, trace))
                return false;
    }
    return true;
}

}  // namespace orvo
