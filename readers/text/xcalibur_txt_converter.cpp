/*
 * Reads an Xcalibur text export into an acquisition in one pass. convert() opens the file and
 * resets the acquisition; processFile() runs convertHeader(), then convertScanGroup(), which hands
 * each "ScanHeader" line to convertScan(). All steps share one Reading, whose current line is a
 * view into the reader's buffer, so each step must finish with a line before reading the next.
 * Each step catches QString messages, logs them and returns false, so one failure logs a message
 * at each level on the way out. Abort and UserAbort pass through every catch.
 */
#include "readers/text/xcalibur_txt_converter.h"

#include "diag/exceptions.h"
#include "diag/log.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "model/spectrum.h"
#include "model/spectrum_map.h"
#include "processing/centroiding.h"
#include "readers/text/text_line_reader.h"
#include "readers/text/xcalibur_txt_scan_lines.h"

#include <QByteArray>
#include <QRegularExpression>
#include <string_view>

namespace orvo {

using xcaliburtxt::DataKind;
using xcaliburtxt::startsWith;

namespace {

// Progress is counted in steps of this many bytes read.
constexpr int64_t kBytesPerStep = 10000;

// Centroiding as for the other readers of profile data.
constexpr bool kSmoothedHeight = true;
constexpr bool kInterpolatedBounds = false;
constexpr double kCentroidLevelPercent = 20.0;

// Copies a line for a message, because the view dies at the next read.
QString lineText(std::string_view line)
{
    return QString::fromUtf8(line.data(), static_cast<int>(line.size()));
}

// What one scan block says about its scan.
struct ScanBlock {
    uint32_t index = 0;
    double startTime = 0.0;
    // Stays Centroid unless the block's Polarity line says Profile.
    DataKind kind = DataKind::Centroid;
    // Both stay 0 when the block has no line that sets them.
    double precursorMz = 0.0;
    double collisionEnergy = 0.0;
};

}  // namespace

// The state of one conversion, shared by all the steps and kept from block to block.
struct XCaliburTxtConverter::Reading {
    explicit Reading(const QString& path) : path(path), lines(path) {}

    QString path;
    TextLineReader lines;
    // The line being looked at; a view into the reader's buffer, valid until the next read.
    std::string_view line;
    // Goes false at the end of the file; convertScanGroup loops on it.
    bool haveLine = false;
    // Set only by "Precursor Mass" lines, so a block without one keeps the level of the block before.
    int msLevel = 0;
    // The run settings passed to convert(), written into the acquisition by convertHeader().
    int32_t solution = 0;
    int32_t device = 0;
    int32_t mode = 0;
    double acquisitionTime = 0.0;
    // Reused from block to block so that reading packets allocates only while blocks grow.
    nolda::Spectrum profile;
    // Gets packets directly for centroid blocks and the output of centroid() for profile blocks;
    // addScan() gives it to the scan.
    nolda::SpectrumMap points;

    bool nextLine()
    {
        haveLine = lines.next(line);
        return haveLine;
    }
};

namespace {

// Applies one line of a scan block. Throws the message of a line whose value cannot be read.
void readBlockLine(std::string_view line, ScanBlock& block, int& msLevel, nolda::Spectrum& profile,
                   nolda::SpectrumMap& points)
{
    // Lines shorter than two characters and "saturated" lines hold nothing to store.
    if (line.size() < 2 || startsWith(line, "saturated"))
        return;
    if (startsWith(line, "Packet")) {
        double mz = 0.0;
        float intensity = 0.0f;
        if (!xcaliburtxt::parsePacket(line, mz, intensity))
            throw QStringLiteral("Unable to parse m/z and signal at line %1").arg(lineText(line));
        // The kind is the one known when the packet is read, so the Polarity line must come before
        // the packets; packets read earlier go to points as centroids.
        if (block.kind == DataKind::Profile)
            profile.append(mz, intensity, false);
        else
            points.set(mz, intensity, false);
    } else if (startsWith(line, "start_time")) {
        if (!xcaliburtxt::parseStartTime(line, block.startTime))
            throw QStringLiteral("Unable to parse retention time at line %1").arg(lineText(line));
    } else if (startsWith(line, "Precursor Mass")) {
        // Writes the shared msLevel, which later blocks keep when they have no such line.
        if (!xcaliburtxt::parsePrecursorMasses(line, msLevel, block.precursorMz))
            throw QStringLiteral("Unable to parse input masses at line %1").arg(lineText(line));
    } else if (startsWith(line, "Collision Energy")) {
        // Reads msLevel as set so far, so the Precursor Mass line must come first for the energy
        // to be found at the right position.
        if (!xcaliburtxt::parseCollisionEnergy(line, msLevel, block.collisionEnergy))
            throw QStringLiteral("Unable to parse collision energy at line %1").arg(lineText(line));
    } else if (startsWith(line, "Polarity")) {
        if (!xcaliburtxt::parseDataKind(line, block.kind)) {
            log(kelt::log::WARNING, "Invalid token: expected Profile or Cenrtoid");
            throw QStringLiteral("Unable to parse scan mode at line %1").arg(lineText(line));
        }
    }
}

// Adds the scan of a block: an MS scan at level 1, otherwise an MS/MS scan below the last MS scan.
void addScan(nolda::Acquisition& acquisition, const ScanBlock& block, int msLevel, const nolda::SpectrumMap& points)
{
    nolda::ScanGroup* group = acquisition.lastScanGroup();
    if (!group)
        throw Abort("No Scan Group available");
    // MS/MS scans go to their parent rather than to the group, so a level-3 scan also hangs below
    // the last MS scan, not below a level-2 scan.
    if (msLevel == 1) {
        auto scan = std::make_unique<nolda::MSScan>();
        scan->setId(static_cast<int32_t>(block.index));
        scan->setStartTime(block.startTime);
        scan->setMassSpecPos(msLevel);
        scan->setSpectrum(points);
        group->addScan(std::move(scan));
        return;
    }
    nolda::ScanBase* parent = group->lastScan();
    if (!parent)
        throw Abort("No parent scan available");
    auto scan = std::make_unique<nolda::MSMSScan>();
    scan->setId(static_cast<int32_t>(block.index));
    scan->setStartTime(block.startTime);
    scan->setMassSpecPos(msLevel);
    scan->setSpectrum(points);
    scan->setPrecursor(block.precursorMz, 0.0);  // the export gives no isolation width
    scan->setCollisionEnergy(block.collisionEnergy);
    scan->setParent(parent);
    // addChild takes a raw pointer, so the scan is released from its unique_ptr.
    parent->addChild(scan.release());
}

}  // namespace

XCaliburTxtConverter::XCaliburTxtConverter(QObject* parent) : QObject(parent) {}

XCaliburTxtConverter::~XCaliburTxtConverter() = default;

bool XCaliburTxtConverter::convert(const QString& path, nolda::Acquisition& acquisition, int32_t solution,
                                   int32_t device, int32_t mode, double acquisitionTime)
{
    try {
        Reading reading(path);
        // Opening before clearing leaves the acquisition untouched when the file cannot be read.
        if (!reading.lines.open())
            throw QStringLiteral("Unable to open file %1").arg(path);
        acquisition.clearHeaderAndScanGroups();
        reading.solution = solution;
        reading.device = device;
        reading.mode = mode;
        reading.acquisitionTime = acquisitionTime;
        if (!processFile(reading, acquisition))
            throw QStringLiteral("Unable to process file %1").arg(path);
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }
    // Runs only on success.
    for (nolda::ScanGroup& group : acquisition.scanGroups())
        group.setType(nolda::ScanGroupType::DDS);
    return true;
}

bool XCaliburTxtConverter::processFile(Reading& reading, nolda::Acquisition& acquisition)
{
    try {
        if (!convertHeader(reading, acquisition))
            throw QStringLiteral("Unable to convert header");
        if (!convertScanGroup(reading, acquisition))
            throw QStringLiteral("Unable to convert scan group");
        return true;
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }
}

bool XCaliburTxtConverter::convertHeader(Reading& reading, nolda::Acquisition& acquisition)
{
    try {
        // Skips everything before "RunHeaderInfo"; a file without it fails here.
        do {
            if (!reading.nextLine())
                throw QStringLiteral("Unable to find header");
        } while (!startsWith(reading.line, "RunHeaderInfo"));

        QByteArray header;
        // Joins the header lines with spaces so the pattern can match across them. Stops at the
        // first "ScanHeader", which stays current for convertScanGroup. At the end of the file,
        // haveLine is false and no scan is read.
        while (reading.nextLine() && !startsWith(reading.line, "ScanHeader")) {
            header.append(reading.line.data(), static_cast<int>(reading.line.size()));
            header.append(' ');
        }

        // The last word after "acqui_file =" in the header (the greedy ".*" makes it the last one).
        static const QRegularExpression acquisitionFile(QStringLiteral("acqui_file =.*\\b(\\w+)\\b"));
        const QRegularExpressionMatch match = acquisitionFile.match(QString::fromUtf8(header));
        // A header without the key gives an empty name, not a failure.
        acquisition.setName(match.hasMatch() ? match.captured(1) : QString());
        acquisition.setSolution(reading.solution);
        acquisition.setDevice(reading.device);
        acquisition.setMode(reading.mode);
        acquisition.setIncubationTime(reading.acquisitionTime);
        reportProgress(reading);
        return true;
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }
}

bool XCaliburTxtConverter::convertScanGroup(Reading& reading, nolda::Acquisition& acquisition)
{
    try {
        // The one group of the file: MS scans go into it and MS/MS scans below them.
        acquisition.appendScanGroup(nolda::ScanGroup(0, nolda::ScanGroupType::Unknown, 0.0));
        while (reading.haveLine) {
            // convertScan leaves the next "ScanHeader" current, so after a scan this loop goes on
            // without reading.
            if (!startsWith(reading.line, "ScanHeader")) {
                reading.nextLine();
                continue;
            }
            if (!convertScan(reading, acquisition))
                throw QStringLiteral("Unable to convert scan");
        }
        // A header without any scan block (a cut or foreign file) would be stored as an empty success.
        if (acquisition.lastScanGroup()->scans().empty())
            throw QStringLiteral("No scan found: an Xcalibur text export holds \"ScanHeader\" blocks after its header");
        return true;
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }
}

bool XCaliburTxtConverter::convertScan(Reading& reading, nolda::Acquisition& acquisition)
{
    try {
        ScanBlock block;
        // The message shows the number read from the third piece, or 0 when none was read.
        if (!xcaliburtxt::parseScanIndex(reading.line, block.index))
            throw QStringLiteral("Unable to parse Scan index %1 at line %2")
                .arg(block.index)
                .arg(lineText(reading.line));

        // Clearing instead of replacing keeps the capacity of earlier blocks.
        reading.profile.mutablePoints().clear();
        reading.points.clear();
        // Stops at the next "ScanHeader", leaving it current for the caller, or at the end of the
        // file.
        while (reading.nextLine() && !startsWith(reading.line, "ScanHeader"))
            readBlockLine(reading.line, block, reading.msLevel, reading.profile, reading.points);

        // Profile data reaches the scan only through centroid(), which is given points as its
        // output.
        if (block.kind == DataKind::Profile)
            centroid(reading.profile, reading.points, kSmoothedHeight, kInterpolatedBounds, kCentroidLevelPercent);
        // msLevel starts at 0, so a first block without a Precursor Mass line is an MS/MS scan
        // with no MS scan above it, and addScan throws Abort.
        addScan(acquisition, block, reading.msLevel, reading.points);
        reportProgress(reading);
        return true;
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }
}

void XCaliburTxtConverter::reportProgress(const Reading& reading)
{
    // Checked after the header and after each scan, so an abort takes effect at the next scan
    // boundary.
    if (Progress::isAborted())
        throw UserAbort();
    // For example, after 1,234,567 bytes of lines the position is 123. byteCount counts lines
    // without their carriage returns.
    emit advance(static_cast<unsigned int>(reading.lines.byteCount() / kBytesPerStep));
}

}  // namespace orvo
