#include "readers/text/csv_converter.h"

#include "diag/exceptions.h"
#include "diag/log.h"
#include "model/acquisition.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "model/spectrum.h"
#include "model/spectrum_map.h"
#include "processing/centroiding.h"
#include "readers/text/csv_line_splitter.h"
#include "readers/text/text_line_reader.h"
#include "readers/text/text_number_parsing.h"

#include <memory>

namespace orvo {

namespace {

// What the lines of one file add up to.
struct CsvSpectra {
    bool msmsSection = true;    // points go to the MS/MS spectra until an "MS" line
    bool centroidData = false;  // points are profile points until a "CENTROID" line
    double precursorMz = 0.0;
    nolda::Spectrum msProfile;
    nolda::Spectrum msmsProfile;
    // Centroid points are keyed by m/z, so a repeated m/z keeps the last signal read.
    nolda::SpectrumMap msCentroid;
    nolda::SpectrumMap msmsCentroid;
};

// Signals this close to zero carry nothing in centroid data (profile data keeps them: they shape
// the peaks).
constexpr double kZeroCentroidSignal = 0.00001;

// Centroiding as the instrument software shows peaks: height of the smoothed apex, centroid from
// the points above 20 % of it.
constexpr bool kSmoothedHeight = true;
constexpr bool kInterpolatedBounds = false;
constexpr double kCentroidLevelPercent = 20.0;

QString lineText(std::string_view line)
{
    return QString::fromUtf8(line.data(), static_cast<int>(line.size()));
}

// Applies one line to the spectra. Throws the message when a precursor m/z cannot be read.
void readLine(std::string_view line, unsigned lineNumber, const CsvLineSplitter& fields, CsvSpectra& spectra)
{
    const std::string& first = fields.field(0);
    if (first == "MSMS") {
        spectra.msmsSection = true;
        return;
    }
    if (first == "MS") {
        spectra.msmsSection = false;
        return;
    }
    if (first == "PROFILE") {
        spectra.centroidData = false;
        return;
    }
    if (first == "CENTROID") {
        spectra.centroidData = true;
        return;
    }
    if (fields.fieldCount() < 2)
        return;  // neither a keyword nor a data line
    if (first == "PRECURSOR MZ") {
        if (!textinput::parseDouble(fields.field(1), spectra.precursorMz))
            throw QStringLiteral("Unable to parse precursor mz for line: %1 '%2'").arg(lineNumber).arg(lineText(line));
        return;
    }

    double mz = 0.0;
    if (!textinput::parseDouble(first, mz)) {
        log(kelt::log::WARNING,
            QStringLiteral("Unable to parse time for line: %1 '%2', skipping it").arg(lineNumber).arg(lineText(line)));
        return;
    }
    float signal = 0.0f;
    if (!textinput::parseFloat(fields.field(1), signal)) {
        log(kelt::log::WARNING, QStringLiteral("Unable to parse signal for line: %1 '%2', skipping it")
                                    .arg(lineNumber)
                                    .arg(lineText(line)));
        return;
    }
    if (spectra.centroidData) {
        if (signal > -kZeroCentroidSignal && signal < kZeroCentroidSignal)
            return;
        (spectra.msmsSection ? spectra.msmsCentroid : spectra.msCentroid).set(mz, signal, false);
    } else {
        (spectra.msmsSection ? spectra.msmsProfile : spectra.msProfile).append(mz, signal, false);
    }
}

// Reads every line of the file. Throws the message of a line that makes the file unusable.
void readSpectra(TextLineReader& reader, CsvSpectra& spectra)
{
    CsvLineSplitter fields;
    std::string_view line;
    for (unsigned lineNumber = 1; reader.next(line); ++lineNumber) {
        fields.split(line);
        readLine(line, lineNumber, fields, spectra);
    }
    // Profile data in force at the end wins over any centroid points read before it.
    if (!spectra.centroidData) {
        centroid(spectra.msProfile, spectra.msCentroid, kSmoothedHeight, kInterpolatedBounds, kCentroidLevelPercent);
        centroid(spectra.msmsProfile, spectra.msmsCentroid, kSmoothedHeight, kInterpolatedBounds,
                 kCentroidLevelPercent);
    }
}

// The centroid spectrum with every signal scaled: the synthetic elution profile.
nolda::Spectrum scaledSpectrum(const nolda::SpectrumMap& map, float factor)
{
    nolda::Spectrum spectrum(map.name());
    spectrum.reserve(map.size());
    for (const auto& [mz, entry] : map)
        spectrum.append(mz, entry.signal * factor, entry.saturated);
    return spectrum;
}

nolda::ScanGroup& lastScanGroup(nolda::Acquisition& acquisition)
{
    nolda::ScanGroup* group = acquisition.lastScanGroup();
    if (!group)
        throw Abort("No Scan Group available");
    return *group;
}

void addMSScan(nolda::Acquisition& acquisition, int32_t id, double startTime, nolda::Spectrum spectrum)
{
    auto scan = std::make_unique<nolda::MSScan>();
    scan->setId(id);
    scan->setStartTime(startTime);
    scan->setMassSpecPos(1);
    scan->setSpectrum(std::move(spectrum));
    lastScanGroup(acquisition).addScan(std::move(scan));
}

// The MS/MS scan hangs below the scan added last.
void addMSMSScan(nolda::Acquisition& acquisition, int32_t id, double startTime, nolda::Spectrum spectrum,
                 double precursorMz)
{
    nolda::ScanBase* parent = lastScanGroup(acquisition).lastScan();
    if (!parent)
        throw Abort("No parent scan available");
    auto scan = std::make_unique<nolda::MSMSScan>();
    scan->setId(id);
    scan->setStartTime(startTime);
    scan->setMassSpecPos(2);
    scan->setSpectrum(std::move(spectrum));
    scan->setPrecursor(precursorMz, 0.0);  // no isolation window is known
    scan->setCollisionEnergy(0.0);
    scan->setParent(parent);
    parent->addChild(scan.release());
}

bool holdsNoPoint(const CsvSpectra& spectra)
{
    return spectra.msProfile.isEmpty() && spectra.msmsProfile.isEmpty() && spectra.msCentroid.isEmpty() &&
           spectra.msmsCentroid.isEmpty();
}

// Builds the scan group from the lines of the file. Returns false after logging why.
bool convertScanGroup(TextLineReader& reader, const QString& path, nolda::Acquisition& acquisition)
{
    try {
        acquisition.appendScanGroup(nolda::ScanGroup(0, nolda::ScanGroupType::DDS, 0.0));
        addMSScan(acquisition, 1, 0.0, nolda::Spectrum());

        CsvSpectra spectra;
        readSpectra(reader, spectra);
        // Eight empty scans would be stored as a success: a file without a single point (an empty
        // file, another format) is refused instead.
        if (holdsNoPoint(spectra))
            throw QStringLiteral("No spectrum point in %1: a CSV spectra file holds lines of m/z and signal").arg(path);

        addMSScan(acquisition, 2, 1.0, scaledSpectrum(spectra.msCentroid, 1.0f));
        addMSScan(acquisition, 3, 2.0, scaledSpectrum(spectra.msCentroid, 10.0f));
        addMSScan(acquisition, 4, 3.0, scaledSpectrum(spectra.msCentroid, 50.0f));
        addMSMSScan(acquisition, 5, 3.1, scaledSpectrum(spectra.msmsCentroid, 1.0f), spectra.precursorMz);
        addMSScan(acquisition, 6, 4.0, scaledSpectrum(spectra.msCentroid, 10.0f));
        addMSScan(acquisition, 7, 5.0, scaledSpectrum(spectra.msCentroid, 1.0f));
        addMSScan(acquisition, 8, 6.0, nolda::Spectrum());
        return true;
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }
}

}  // namespace

CSVConverter::CSVConverter(QObject* parent) : QObject(parent) {}

CSVConverter::~CSVConverter() = default;

bool CSVConverter::convert(const QString& path, nolda::Acquisition& acquisition, int32_t solution, int32_t device,
                           int32_t mode, double acquisitionTime)
{
    try {
        acquisition.clearHeaderAndScanGroups();
        TextLineReader reader(path);
        if (!reader.open())
            throw QStringLiteral("Unable to open file %1").arg(path);

        acquisition.setName(path);
        acquisition.setSolution(solution);
        acquisition.setDevice(device);
        acquisition.setMode(mode);
        acquisition.setIncubationTime(acquisitionTime);
        if (mode != nolda::Mode::DDS)
            throw QStringLiteral("Only accept DDS mode");

        if (!convertScanGroup(reader, path, acquisition))
            throw QStringLiteral("Unable to convert scan group");
        return true;
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
        return false;
    }
}

}  // namespace orvo
