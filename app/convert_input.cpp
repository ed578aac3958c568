// The run of one conversion: working settings, a merge or the option checks, then the driver chosen
// by the dispatch table. Failures reported by a driver become the failure message of its row.
#include "app/convert_input.h"

#include "app/application.h"
#include "app/conversion_checks.h"
#include "app/drift_files.h"
#include "app/drivers.h"
#include "app/exception_policy.h"
#include "app/input_dispatch.h"
#include "app/working_settings.h"
#include "diag/log.h"
#include "document/deferred_document.h"
#include "document/sql_merger.h"

#include <QFileInfo>

namespace {

const QString kMergeKeyword = QStringLiteral("SQLITE_MERGE");

using Driver = bool (*)(Application*, const QString&, const QString&, const RunSettings&);

void runOrFail(Driver driver, Application* application, const QString& inputPath, const QString& outputPath,
               const RunSettings& settings, const QString& failureMessage)
{
    if (!driver(application, inputPath, outputPath, settings))
        throw failureMessage;
}

void mergeDocuments(const QStringList& mergeList, const QString& outputPath)
{
    // A merge reports no progress: its signals stay unconnected.
    orvo::SQLMerger merger;
    if (!merger.mergeDocuments(mergeList, outputPath))
        throw QStringLiteral("Unable to merge SQLite files");
}

// Both acquisitions of a ".d" directory into a new document, which replaces the file at the output path
// only once both are written: a failed or interrupted TDF half must not leave a document of the BAF
// half alone in place of what the user had there.
void convertBrukerPairIntoNewDocument(Application* application, const QString& inputPath, const QString& outputPath,
                                      const RunSettings& settings)
{
    orvo::DeferredDocument document;
    if (!document.begin(outputPath))
        throw QStringLiteral("Error during output file exporting");
    runOrFail(runBrukerBafDriver, application, inputPath, document.workingPath(), settings,
              QStringLiteral("Error during Bruker baf file conversion"));
    RunSettings tdfSettings = settings;
    tdfSettings.appendOutput = true;
    runOrFail(runBrukerTdfDriver, application, inputPath, document.workingPath(), tdfSettings,
              QStringLiteral("Error during Bruker tdf file conversion"));
    if (!document.publish())
        throw QStringLiteral("Error during output file exporting");
}

// A ".d" directory: its BAF acquisition, then, independently, its TDF acquisition.
void convertBrukerDirectory(Application* application, const QString& inputPath, const QString& outputPath,
                            const RunSettings& settings)
{
    const bool hasBaf = QFileInfo::exists(inputPath + QStringLiteral("/analysis.baf"));
    const bool hasTdf = QFileInfo::exists(inputPath + QStringLiteral("/analysis.tdf"));
    // Nothing to read is a failure, not a success without output.
    if (!hasBaf && !hasTdf)
        throw QStringLiteral("No Bruker acquisition (analysis.baf or analysis.tdf) in: ") + inputPath;
    if (hasBaf && hasTdf && settings.outputFormat == RunSettings::SQLiteOutput && !settings.appendOutput)
        return convertBrukerPairIntoNewDocument(application, inputPath, outputPath, settings);
    if (hasBaf)
        runOrFail(runBrukerBafDriver, application, inputPath, outputPath, settings,
                  QStringLiteral("Error during Bruker baf file conversion"));
    if (hasTdf) {
        // A BAF acquisition has just been written to the output (appended to a document, or dumped as
        // text): the TDF acquisition joins it there instead of replacing it.
        RunSettings tdfSettings = settings;
        tdfSettings.appendTextDump = hasBaf;
        runOrFail(runBrukerTdfDriver, application, inputPath, outputPath, tdfSettings,
                  QStringLiteral("Error during Bruker tdf file conversion"));
    }
}

void runDispatchRow(InputKind kind, Application* application, const QString& inputPath, const QString& outputPath,
                    const RunSettings& settings)
{
    switch (kind) {
        case InputKind::UnifiSampleResult:
            return runOrFail(runUnifiDriver, application, inputPath, outputPath, settings,
                             QStringLiteral("Error during Unifi sample result conversion"));
        case InputKind::ThermoRawFile:
            return runOrFail(runThermoRawDriver, application, inputPath, outputPath, settings,
                             QStringLiteral("Error during XCalibur Raw file conversion"));
        case InputKind::WatersRawDirectory:
            return runOrFail(hasDriftFiles(inputPath) ? runWatersIonMobilityDriver : runWatersRawDriver, application,
                             inputPath, outputPath, settings,
                             QStringLiteral("Error during MassLynx raw directory conversion"));
        case InputKind::MassLynxText:
            orvo::log(kelt::log::ERROR, QStringLiteral("MassLynx Text file not supported yet"));
            throw QStringLiteral("Error during MassLynx text file conversion");
        case InputKind::XCaliburText:
            return runOrFail(runXCaliburTxtDriver, application, inputPath, outputPath, settings,
                             QStringLiteral("Error during Xcalibur text file conversion"));
        case InputKind::CsvSpectra:
            return runOrFail(runCsvDriver, application, inputPath, outputPath, settings,
                             QStringLiteral("Error during CSV file conversion"));
        case InputKind::BrukerDirectory:
            return convertBrukerDirectory(application, inputPath, outputPath, settings);
        case InputKind::MzXml:
            orvo::log(kelt::log::ERROR, QStringLiteral("MZXML not supported"));
            throw QStringLiteral("Error during mzXML file conversion");
        case InputKind::Unknown:
            break;
    }
    throw QStringLiteral("Unknown file-format extension for file: ") + inputPath;
}

// Every failure is thrown: a QString for a reported failure, the exception families otherwise.
void dispatchInput(Application* application, const QString& inputPath, const QString& outputPath,
                   const RunSettings& commandLineSettings, const QStringList& mergeList)
{
    RunSettings settings = workingSettings(commandLineSettings);
    if (inputPath == kMergeKeyword) {
        checkDocumentOutput(outputPath);
        return mergeDocuments(mergeList, outputPath);
    }

    checkOutputIsNotAnInput(outputPath, inputPath, settings);
    // The text dump keeps its own rules: it always writes to the path, which may be a device.
    if (settings.outputFormat == RunSettings::SQLiteOutput)
        checkDocumentOutput(outputPath);
    checkRadioMeasurement(settings.radioMeasurement);
    loadBoundingBoxFile(settings);

    const bool isDirectory = QFileInfo(inputPath).isDir();
    runDispatchRow(chooseInputKind(inputPath, isDirectory, settings), application, inputPath, outputPath, settings);
}

}  // namespace

int convertInput(Application* application, const QString& inputPath, const QString& outputPath,
                 const RunSettings& settings, const QStringList& mergeList)
{
    return runWithExceptionPolicy([&] { dispatchInput(application, inputPath, outputPath, settings, mergeList); });
}
