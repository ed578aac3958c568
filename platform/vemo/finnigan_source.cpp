/*
 * Serves RawDataSource from FinniganRawFile: each MS scan read decodes the packet into the reused
 * points_, fills the record's description from the index entry and scan event, then copies one set
 * of points into the record. Codes the file stores are mapped to the library's codes; one with no
 * mapping becomes Unknown, or None for activation.
 */
#include "platform/vemo/finnigan_source.h"

#include "platform/vemo/finnigan_instrument_models.h"
#include "platform/vemo/vemo_codes.h"

namespace vemo {

namespace {

int polarityCode(FinniganPolarity polarity)
{
    switch (polarity) {
        case FinniganPolarity::Positive:
            return Polarity::Positive;
        case FinniganPolarity::Negative:
            return Polarity::Negative;
    }
    // Reached when the stored byte is neither 0 nor 1.
    return Polarity::Unknown;
}

// The file numbers analyzers from 0 (ion trap) to 5 (sector) in the library's order.
int analyzerCode(FinniganAnalyzer analyzer)
{
    // Relies on the library's analyzer codes running consecutively from IonTrap in the file's
    // order, so FTMS (4) maps to IonTrap + 4.
    return analyzer <= FinniganAnalyzer::Sector ? int(analyzer) + Analyzer::IonTrap : Analyzer::Unknown;
}

// The file numbers ionizations from 0 (EI) to 9 (glow discharge) in the library's order.
int ionizationCode(FinniganIonization ionization)
{
    // The same consecutive mapping as analyzers, from EI.
    return ionization <= FinniganIonization::GD ? int(ionization) + Ionization::EI : Ionization::Unknown;
}

int scanTypeCode(FinniganScanType type)
{
    // Mapped one by one because the file's codes skip 5; any code not named here becomes Unknown.
    switch (type) {
        case FinniganScanType::Full:
            return ScanType::Full;
        case FinniganScanType::Zoom:
            return ScanType::Zoom;
        case FinniganScanType::SIM:
            return ScanType::SIM;
        case FinniganScanType::SRM:
            return ScanType::SRM;
        case FinniganScanType::CRM:
            return ScanType::CRM;
        case FinniganScanType::Q1:
            return ScanType::Q1MS;
        case FinniganScanType::Q3:
            return ScanType::Q3MS;
    }
    return ScanType::Unknown;
}

int activationCode(FinniganActivation activation)
{
    switch (activation) {
        case FinniganActivation::CID:
            return Activation::CID;
        case FinniganActivation::HCD:
            return Activation::HCD;
    }
    return Activation::None;
}

void describe(const FinniganScanIndexEntry& entry, const FinniganScanEvent& event, MSScanRecord& scan)
{
    // The record is reset first so nothing from a previous scan survives in it.
    scan = MSScanRecord();
    scan.msLevel = event.msOrder;
    scan.lowMz = event.lowMz;
    scan.highMz = event.highMz;
    // Index times are in minutes and the record takes seconds: 1.5 becomes 90.
    scan.retentionTime = entry.retentionTime * 60.0;
    scan.polarity = polarityCode(event.polarity);
    scan.analyzer = analyzerCode(event.analyzer);
    scan.ionization = ionizationCode(event.ionization);
    scan.scanType = scanTypeCode(event.scanType);
    // Activation and precursor fields are set only for events that list reactions.
    if (event.reactions.empty())
        return;
    scan.activation = activationCode(event.activation);
    scan.hasPrecursorList = true;
    for (const FinniganReaction& reaction : event.reactions) {
        scan.precursorMzs.push_back(reaction.precursorMz);
        scan.collisionEnergies.push_back(reaction.collisionEnergy);
    }
    // The single precursor fields take the last reaction, the latest generation.
    scan.precursorMz = scan.precursorMzs.back();
    scan.collisionEnergy = scan.collisionEnergies.back();
}

void handOut(const FinniganPoints& points, int dataKind, MSScanRecord& scan)
{
    scan.dataKind = dataKind;
    scan.mz.assign(points.mz.begin(), points.mz.end());
    scan.intensity.assign(points.intensity.begin(), points.intensity.end());
}

}  // namespace

FinniganSource::FinniganSource(const std::string& path)
    : file_(path), instrumentModel_(instrumentModelCode(file_.instrument().model))
{
}

bool FinniganSource::readMSScan(int number, bool centroiding, MSScanRecord& scan)
{
    // An out-of-range number reads nothing and leaves the record untouched.
    if (number < 1 || number > msScanCount())
        return false;
    file_.readPoints(uint32_t(number), points_,
                     centroiding ? FinniganProfileUse::WithoutPeaks : FinniganProfileUse::Always);
    describe(file_.indexEntry(uint32_t(number)), file_.event(uint32_t(number)), scan);
    // Matches the choice passed above: when centroiding and peaks exist, the profile points were
    // not made, so the peaks go out; a scan with no profile hands its peaks either way.
    if (points_.hasProfile && !(centroiding && points_.peaks.size() > 0))
        handOut(points_.profile, DataKind::Profile, scan);
    else
        handOut(points_.peaks, DataKind::Centroid, scan);
    return true;
}

bool FinniganSource::readUVScan(int, UVScanRecord&)
{
    // No UV data is read, so every UV scan is reported as absent.
    return false;
}

void FinniganSource::readAnalogTrace(int, std::vector<double>& times, std::vector<double>& values)
{
    // Clears the caller's vectors so they hold an empty trace for every channel.
    times.clear();
    values.clear();
}

}  // namespace vemo
