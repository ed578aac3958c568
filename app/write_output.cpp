/*
 * Writes a finished acquisition either as a text dump or as an LC/MS document through SQLExporter.
 * Every failure that is signalled by throwing a QString ends as an error log entry and a false
 * result. splitCustomInfo takes the compound names out of the custom information before the
 * document exporter receives both parts.
 */
#include "app/write_output.h"

#include "app/application.h"
#include "diag/log.h"
#include "document/sql_exporter.h"
#include "model/acquisition_dump.h"

namespace {

const QString kCompoundNameKey = QStringLiteral("Compound_Name");
const QString kDocumentConnection = QStringLiteral("lcms/db_document");

void writeTextDump(const nolda::Acquisition& acquisition, const QString& outputPath, bool append)
{
    if (!nolda::writeAcquisitionDump(acquisition, outputPath, append))
        throw QStringLiteral("Failed to export to text file");
}

void writeDocument(Application* application, const nolda::Acquisition& acquisition, const QString& outputPath,
                   const RunSettings& settings)
{
    orvo::SQLExporter exporter;
    if (application)
        application->connectExporter(&exporter);
    const ExportInformation information = splitCustomInfo(settings.customInfo);
    if (!exporter.exportAcquisition(acquisition, outputPath, settings.appendOutput, kDocumentConnection,
                                    information.compoundNames, information.metadata))
        throw QStringLiteral("failed to export to sql file");
}

}  // namespace

ExportInformation splitCustomInfo(const QMultiMap<QString, QString>& customInfo)
{
    ExportInformation information;
    // Example: entries Compound_Name=A, Compound_Name=B and Operator=X give the names B, A (newest
    // first, as QMultiMap::values orders them) and the metadata Operator=X.
    information.compoundNames = customInfo.values(kCompoundNameKey);
    information.metadata = customInfo;
    // remove drops every entry under the key, so no compound name reaches the exporter twice.
    information.metadata.remove(kCompoundNameKey);
    return information;
}

bool writeOutput(Application* application, const nolda::Acquisition& acquisition, const QString& outputPath,
                 const RunSettings& settings)
{
    try {
        switch (settings.outputFormat) {
            case RunSettings::TextOutput:
                writeTextDump(acquisition, outputPath, settings.appendTextDump);
                break;
            case RunSettings::SQLiteOutput:
                writeDocument(application, acquisition, outputPath, settings);
                break;
            default:
                throw QStringLiteral("Unknown output format");
        }
        return true;
    } catch (const QString& message) {
        orvo::log(kelt::log::ERROR, message);
        return false;
    }
}
