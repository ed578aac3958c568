/*
 * Builds small timsTOF acquisitions for the reader tests and reads back what their conversion
 * left. framePeaks and frameInfo fill the generator's frame records, and addPrecursor writes a
 * Precursors row together with the PasefFrameMsMsInfo window that names it by the same id.
 * convertAndExport runs a TdfConverter while recording its signals and its log, then exports the
 * acquisition into an SQLite document. Conversion's query methods and queryNumbers open that
 * document read-only, and tofIndexAtOffset and openDescriptorsOf serve exact m/z checks and checks
 * on open file handles.
 */
#include "tdf_test_support.h"

#include "document/sql_exporter.h"
#include "model/acquisition.h"
#include "readers/bruker/tdf_converter.h"
#include "support/test_support.h"

#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tdftest {

std::vector<std::string> standardStrings(const QStringList& texts)
{
    std::vector<std::string> strings;
    strings.reserve(texts.size());
    for (const QString& text : texts)
        strings.push_back(text.toStdString());
    return strings;
}

tdfgen::FramePeaks framePeaks(uint32_t scans, std::vector<TofPeak> peaks)
{
    // Tuples compare by scan first, then TOF index, then intensity, so addPeak gets the peaks scan
    // by scan whatever order the caller listed them in; `peaks` is a by-value parameter, so the
    // caller's vector is left as it was.
    std::sort(peaks.begin(), peaks.end());
    tdfgen::FramePeaks frame;
    // Sized to `scans` scans before any peak is added, so a frame can hold scans without peaks, as
    // framePeaks(5, {}) in the PASEF test does.
    frame.reset(scans);
    for (const TofPeak& peak : peaks)
        frame.addPeak(std::get<0>(peak), std::get<1>(peak), std::get<2>(peak));
    return frame;
}

tdfgen::FrameInfo frameInfo(tdfgen::MsMsType type, double seconds, char polarity)
{
    tdfgen::FrameInfo info;
    info.msmsType = type;
    info.time = seconds;
    info.polarity = polarity;
    // Every type other than PASEF gets scan mode 9, MS1 and diaPASEF alike.
    info.scanMode = type == tdfgen::MsMsType::PASEF ? 8 : 9;
    return info;
}

void addPrecursor(tdfgen::TdfWriter& writer, int64_t frame, int64_t id, double mz, uint32_t scanBegin, uint32_t scanEnd,
                  double scanNumber, int64_t parent, double collisionEnergy)
{
    tdfgen::Precursor precursor;
    precursor.id = id;
    // All three m/z fields hold `mz`, so the precursor reads as `mz` whichever of them is used.
    precursor.largestPeakMz = precursor.averageMz = precursor.monoisotopicMz = mz;
    precursor.scanNumber = scanNumber;
    precursor.intensity = 1000;
    precursor.parent = parent;
    writer.addPrecursor(precursor);
    tdfgen::PasefWindow window;
    window.frame = frame;
    window.scanNumBegin = scanBegin;
    window.scanNumEnd = scanEnd;
    window.isolationMz = mz;
    window.collisionEnergy = collisionEnergy;
    // The window row points at the precursor row through the same id; `scanEnd` goes into it
    // unchanged, so it keeps the exclusive end of the format.
    window.precursor = id;
    writer.addPasefWindow(window);
}

QStringList Conversion::rows(const QString& sql) const
{
    return testsupport::queryRows(document, sql);
}

QString Conversion::value(const QString& sql) const
{
    return testsupport::queryValue(document, sql);
}

std::vector<std::vector<double>> Conversion::numbers(const QString& sql) const
{
    return queryNumbers(document, sql);
}

std::vector<std::vector<double>> queryNumbers(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    // A failed sqlite3_open_v2 may still hand back a connection, so it is closed before throwing;
    // closing a null handle does nothing.
    if (sqlite3_open_v2(dbPath.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + dbPath.toStdString());
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before sqlite3_close frees it.
        const std::string error = sqlite3_errmsg(db);
        sqlite3_close(db);
        throw std::runtime_error(error + " in: " + sql.toStdString());
    }
    std::vector<std::vector<double>> rows;
    // One vector per row with one double per column; SQLite turns NULL into 0.0 and converts text
    // as it converts for any numeric read.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<double> row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row.push_back(sqlite3_column_double(statement, c));
        rows.push_back(row);
    }
    // The statement is finalized first, because a connection with unfinalized statements does not
    // close.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

Conversion convertAndExport(const QString& directory, int32_t mode, const QString& document)
{
    // A fresh converter for each call, so nothing is carried over from an earlier conversion; the
    // overload below is for reusing one.
    orvo::TdfConverter converter;
    return convertAndExport(converter, directory, mode, document);
}

Conversion convertAndExport(orvo::TdfConverter& converter, const QString& directory, int32_t mode,
                            const QString& document)
{
    Conversion result;
    // Shared, so copies of the Conversion read the same capture; it takes the log until it is
    // detached right after the conversion.
    result.capture = std::make_shared<testsupport::LogCapture>();
    result.document = document;
    nolda::Acquisition acquisition;
    // A context object of this call's own: the connections to `result` end with it.
    QObject listener;
    QObject::connect(
        &converter, &orvo::TdfConverter::convertStarted, &listener,
        [&](const QString& message, unsigned steps) { result.started << message + "|" + QString::number(steps); });
    QObject::connect(&converter, &orvo::TdfConverter::convertAdvanced, &listener,
                     [&](unsigned position) { result.advanced.push_back(position); });
    QObject::connect(&converter, &orvo::TdfConverter::convertFinished, &listener, [&]() { ++result.finished; });
    // A failed conversion only sets `ok` to false; the export below still runs, so a test can look
    // at whatever was read before the failure.
    result.ok = converter.convert(directory, acquisition, false, nolda::Solution::Sample, mode, 2.5);
    kelt::log::detach(result.capture.get());  // the export's own messages are not the reader's
    if (document.isEmpty())
        return result;
    if (acquisition.mode() == 0)
        acquisition.setMode(mode);  // a conversion that failed before its header still exports
    orvo::SQLExporter exporter;
    // Unlike a failed conversion, a failed export throws, because the document the test queries
    // would be missing.
    if (!exporter.exportAcquisition(acquisition, document, false, "lcms/db_document", {}, {}))
        throw std::runtime_error("cannot export to " + document.toStdString());
    return result;
}

uint32_t tofIndexAtOffset(const tdfgen::TdfWriter& writer, double mz, double offset)
{
    const uint32_t base = writer.tofIndexForMz(mz);
    // Offsets are taken from the m/z of the grid point nearest `mz`, not from `mz` itself, so the
    // result differs from that point by nearly `offset` exactly.
    const double target = writer.mzConverter().mz(base) + offset;
    uint32_t index = writer.tofIndexForMz(target);
    // The nearest of the neighbours, for an exact offset as near as the TOF grid allows.
    for (uint32_t candidate : {index - 1, index + 1}) {
        if (std::fabs(writer.mzConverter().mz(candidate) - target) < std::fabs(writer.mzConverter().mz(index) - target))
            index = candidate;
    }
    return index;
}

int openDescriptorsOf(const QString& path)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return 0;  // no such file
    int count = 0;
    // Each entry of /proc/self/fd is a symbolic link to the file one descriptor has open; entries
    // linking to `target` are counted, so the count is only meaningful on Linux.
    const QDir fds("/proc/self/fd");
    for (const QString& entry : fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        if (QFileInfo(fds.filePath(entry)).symLinkTarget() == target)
            ++count;
    }
    return count;
}

}  // namespace tdftest
