// Writes one acquisition into an LC/MS document, new or appended, and reports progress.
#pragma once

#include <QMultiMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

namespace nolda {
class Acquisition;
}

namespace orvo {

class SQLExporterPrivate;

class SQLExporter : public QObject {
    Q_OBJECT
public:
    explicit SQLExporter(QObject* parent = nullptr);
    ~SQLExporter() override;
    Q_DISABLE_COPY(SQLExporter)

    // Writes `acquisition` into the document at `path`: a new file unless `append` is set, in which
    // case the acquisition is added to an existing document with fresh ids. `compoundNames` become
    // "Compound_Name" metadata rows, written before the pairs of `metadata` (in the map's order).
    // True when everything was written; on false the reason has been logged, and the rows written
    // before the failure are committed. An enumeration value without a text form throws nolda::Abort
    // after the document was committed and closed.
    bool exportAcquisition(const nolda::Acquisition& acquisition, const QString& path, bool append,
                           const QString& connectionName, const QStringList& compoundNames,
                           const QMultiMap<QString, QString>& metadata);

signals:
    // Once at the start of writing, with an empty text and 0.
    void exportStarted(const QString& msg, unsigned int stepCount);
    // After each counted scan (every scan outside chunks or in chunk 1; children before their
    // parent) and each UV scan, with the running count.
    void exportAdvanced(unsigned int position);
    // Once, after everything was written.
    void exportFinished();

private:
    friend class SQLExporterPrivate;
    std::unique_ptr<SQLExporterPrivate> d;
};

}  // namespace orvo
