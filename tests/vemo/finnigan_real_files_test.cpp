// The decoder against the vendor's own reading of two real files: every scan's description, and every
// point, as the vendor's library hands them out.
#include "vemo/finnigan_reference.h"

#include "platform/vemo/finnigan_raw_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

using namespace vemo;
using testsupport::ThermoReference;
using testsupport::ThermoReferenceScan;

namespace {

// One real file: its name under the thermo data folder, the format version the decoder must
// report, and the instrument model it must name.
struct RealFile {
    const char* name;
    uint32_t version;
    const char* model;
};

// Every TEST_P of the suite runs once for each entry, so a new file only needs a line here and its
// reference beside it.
const RealFile realFiles[] = {{"small", 57, "LTQ FT"}, {"small2", 66, "Orbitrap Velos Pro"}};

// The vendor's names for the codes the file stores.
std::string analyzerName(FinniganAnalyzer analyzer)
{
    // Only the two analyzers met in these files are mapped; any other code gives "?", which fails
    // unless the reference says "?" too.
    static const std::map<FinniganAnalyzer, std::string> names = {{FinniganAnalyzer::ITMS, "MassAnalyzerITMS"},
                                                                  {FinniganAnalyzer::FTMS, "MassAnalyzerFTMS"}};
    const auto found = names.find(analyzer);
    return found == names.end() ? "?" : found->second;
}

std::string ionizationName(FinniganIonization ionization)
{
    return ionization == FinniganIonization::ESI   ? "ElectroSpray"
           : ionization == FinniganIonization::NSI ? "NanoSpray"
                                                   : "?";
}

// Mismatches are reported inside expectReferencePoints; the return is the largest relative m/z
// difference, kept for the measured line.
double comparePoints(const FinniganPoints& decoded, const std::vector<std::pair<double, double>>& reference,
                     const std::string& what)
{
    return testsupport::expectReferencePoints(decoded.size(), decoded.mz.data(), decoded.intensity.data(), reference,
                                              what);
}

class FinniganRealFile : public testing::TestWithParam<RealFile> {
protected:
    static std::string path(const RealFile& file)
    {
        return testsupport::thermoData(QString(file.name) + ".RAW").toStdString();
    }
    // The reference is parsed once per test program and cached, so all three tests of a file share
    // one read.
    static const ThermoReference& reference(const RealFile& file) { return testsupport::thermoReference(file.name); }
};

TEST_P(FinniganRealFile, HeadersAreTheVendors)
{
    const RealFile& real = GetParam();
    const ThermoReference& expected = reference(real);
    FinniganRawFile raw(path(real));
    EXPECT_EQ(raw.version(), real.version);
    EXPECT_EQ(raw.instrument().model, real.model);
    // The instrument_model header line holds the model name in field 0 and the serial number in
    // field 4.
    EXPECT_EQ(raw.instrument().model, expected.header.at("instrument_model").at(0));
    EXPECT_EQ(raw.instrument().serialNumber, expected.header.at("instrument_model").at(4));
    EXPECT_EQ(raw.controllerCount(), 1u);
    const std::vector<std::string>& scans = expected.header.at("scans");
    // The scans header line is positional: first and last scan at 0 and 1, start and end time at 3
    // and 5, low and high m/z at 7 and 8; stoul and stod throw if a field is missing or not a
    // number.
    EXPECT_EQ(raw.runHeader().firstScan, std::stoul(scans.at(0)));
    EXPECT_EQ(raw.runHeader().lastScan, std::stoul(scans.at(1)));
    EXPECT_DOUBLE_EQ(raw.runHeader().startTime, std::stod(scans.at(3)));
    EXPECT_DOUBLE_EQ(raw.runHeader().endTime, std::stod(scans.at(5)));
    EXPECT_DOUBLE_EQ(raw.runHeader().lowMz, std::stod(scans.at(7)));
    EXPECT_DOUBLE_EQ(raw.runHeader().highMz, std::stod(scans.at(8)));
    // ASSERT stops here, so the later tests' scan loops do not run against a file whose count
    // already differs.
    ASSERT_EQ(raw.scanCount(), expected.scans.size());
}

TEST_P(FinniganRealFile, EveryScanIsDescribedAsTheVendorDoes)
{
    const RealFile& real = GetParam();
    const ThermoReference& expected = reference(real);
    FinniganRawFile raw(path(real));
    ASSERT_EQ(raw.scanCount(), expected.scans.size());
    double worstPrecursor = 0.0;
    for (const ThermoReferenceScan& scan : expected.scans) {
        const std::string what = std::string(real.name) + " scan " + std::to_string(scan.number);
        // Index entry and event are looked up by scan number, not by position in the reference.
        const FinniganScanIndexEntry& entry = raw.indexEntry(scan.number);
        const FinniganScanEvent& event = raw.event(scan.number);
        EXPECT_NEAR(entry.retentionTime, scan.retentionTime, 1e-9) << what;
        EXPECT_EQ(entry.totalIonCurrent, scan.totalIonCurrent) << what;
        EXPECT_EQ(entry.basePeakMz, scan.basePeakMz) << what;
        EXPECT_EQ(entry.basePeakIntensity, scan.basePeakIntensity) << what;
        EXPECT_EQ(event.msOrder, scan.msOrder) << what;
        EXPECT_EQ(event.scanMode == FinniganScanMode::Centroid, scan.centroid) << what;
        EXPECT_EQ(event.polarity == FinniganPolarity::Positive ? "Positive" : "Negative", scan.polarity) << what;
        EXPECT_EQ(analyzerName(event.analyzer), scan.analyzer) << what;
        EXPECT_EQ(ionizationName(event.ionization), scan.ionization) << what;
        EXPECT_EQ(event.scanType == FinniganScanType::Full ? "Full" : "?", scan.scanMode) << what;
        EXPECT_EQ(event.lowMz, scan.lowMz) << what;
        EXPECT_EQ(event.highMz, scan.highMz) << what;
        // MS1 scans carry no reactions, and their precursor fields are NaN in the reference, so
        // they are skipped.
        if (scan.msOrder < 2) {
            EXPECT_TRUE(event.reactions.empty()) << what;
            continue;
        }
        // One reaction per stage beyond the first, e.g. two for MS3; the last is the one the
        // reference's precursor describes, and ASSERT keeps back() off an empty list.
        ASSERT_EQ(event.reactions.size(), size_t(scan.msOrder - 1)) << what;
        const FinniganReaction& last = event.reactions.back();
        // The difference is recorded before the check, so the measured line reports it even when
        // it is within 1e-6.
        worstPrecursor = std::max(worstPrecursor, std::abs(last.precursorMz - scan.precursorMz));
        EXPECT_NEAR(last.precursorMz, scan.precursorMz, 1e-6) << what;
        EXPECT_EQ(last.isolationWidth, scan.isolationWidth) << what;
        EXPECT_EQ(last.collisionEnergy, scan.collisionEnergy) << what;
        EXPECT_EQ(event.activation == FinniganActivation::CID ? "CollisionInducedDissociation" : "?", scan.activation)
            << what;
    }
    std::cout << "[ measured ] " << real.name << ": " << expected.scans.size()
              << " scans, largest precursor m/z difference " << worstPrecursor << std::endl;
}

TEST_P(FinniganRealFile, EveryPointIsTheVendors)
{
    const RealFile& real = GetParam();
    const ThermoReference& expected = reference(real);
    FinniganRawFile raw(path(real));
    ASSERT_EQ(raw.scanCount(), expected.scans.size());
    // One buffer is reused for every scan; readPoints refills it each time.
    FinniganScanPoints points;
    double worstProfile = 0.0, worstPeaks = 0.0;
    size_t profilePoints = 0, peakPoints = 0;
    for (const ThermoReferenceScan& scan : expected.scans) {
        const std::string what = std::string(real.name) + " scan " + std::to_string(scan.number);
        raw.readPoints(scan.number, points);
        // The vendor hands out a profile scan's profile and a centroid scan's peaks; FT profile scans
        // also keep their label peaks.
        ASSERT_EQ(points.hasProfile, !scan.centroid) << what;
        // Profile scans are compared twice: the profile against P lines and the stored label peaks
        // against L lines.
        if (points.hasProfile) {
            worstProfile = std::max(worstProfile, comparePoints(points.profile, scan.points, what + " profile"));
            worstPeaks = std::max(worstPeaks, comparePoints(points.peaks, scan.labelPeaks, what + " label peaks"));
            profilePoints += scan.points.size();
            peakPoints += scan.labelPeaks.size();
        } else {
            // Centroid scans have no L lines; their decoded peaks are held to the P lines instead.
            EXPECT_TRUE(scan.labelPeaks.empty()) << what;
            worstPeaks = std::max(worstPeaks, comparePoints(points.peaks, scan.points, what + " peaks"));
            peakPoints += scan.points.size();
        }
    }
    std::cout << "[ measured ] " << real.name << ": " << profilePoints << " profile points, largest relative m/z error "
              << worstProfile << "; " << peakPoints << " centroid and label peaks, largest " << worstPeaks << std::endl;
}

// The name generator makes test names such as HeadersAreTheVendors/small.
INSTANTIATE_TEST_SUITE_P(ThermoFiles, FinniganRealFile, testing::ValuesIn(realFiles),
                         [](const testing::TestParamInfo<RealFile>& info) { return std::string(info.param.name); });

}  // namespace
