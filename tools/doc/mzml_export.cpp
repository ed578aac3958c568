/*
 * Exports one acquisition as mzML. The document is opened read-only and the output path is
 * checked. Each scan then flows from SpectrumSource into MzmlWriter, which writes to an
 * OutputFile. The order matters: the header takes the scan count before any spectrum is read,
 * interruption is checked once per spectrum, and the written count is compared before the footer.
 * The output is committed only as the last step, so any throw earlier leaves no file.
 */
#include "tools/doc/mzml_export.h"

#include "tools/doc/interruption.h"
#include "tools/doc/lcms_document.h"

#include <QFileInfo>

namespace doctool {

namespace {

// Writing the mzML file over the document would destroy the document when the rename lands.
void refuseOutputOverInput(const std::string& documentPath, const std::string& outputPath)
{
    const QFileInfo document(QString::fromStdString(documentPath));
    const QFileInfo output(QString::fromStdString(outputPath));
    // The exists test comes first because QFileInfo gives an empty canonical path for a missing
    // file. A new output file is therefore never matched against anything.
    if (output.exists() && output.canonicalFilePath() == document.canonicalFilePath())
        throw ToolError(outputPath + ": is the document itself; choose another output file");
    if (output.isDir())
        throw ToolError(outputPath + ": is a folder; name the mzML file to write");
}

}  // namespace

MzmlExportResult exportMzml(const std::string& documentPath, const std::string& outputPath, int64_t acquisitionId,
                            const MzmlOptions& options)
{
    LcmsDocument document(documentPath, SqliteConnection::Access::ReadOnly);
    // Runs after the document checks, so a bad input path is reported before any complaint about
    // the output.
    refuseOutputOverInput(documentPath, outputPath);
    SpectrumSource source(document, acquisitionId);

    OutputFile out(outputPath);
    MzmlWriter writer(out, options);
    writer.writeHeader(RunDescription{source.acquisition(), documentPath, source.mobilityKind()}, source.scanCount());

    MzmlExportResult result;
    result.acquisitionId = source.acquisition().id;
    ScanRecord scan;
    SpectrumPoints points;
    while (source.next(scan)) {
        // Checked before each spectrum's points are read, so a signal stops the export within one
        // spectrum. The throw happens before commit.
        if (interruptionRequested())
            throw ToolError(outputPath + ": interrupted; the file was not written");
        source.readPoints(scan.id, points);
        writer.writeSpectrum(scan, points);
        // Points are counted by the length of each spectrum's m/z array.
        result.points += static_cast<int64_t>(points.mz.size());
    }
    // The count is in the header already; a document changed by another program meanwhile would make
    // it wrong.
    if (writer.spectraWritten() != source.scanCount())
        throw ToolError(documentPath + ": changed during the export (" + std::to_string(source.scanCount()) +
                        " scans counted, " + std::to_string(writer.spectraWritten()) + " read); run it again");
    writer.writeFooter();
    out.commit();
    result.spectra = writer.spectraWritten();
    return result;
}

}  // namespace doctool
