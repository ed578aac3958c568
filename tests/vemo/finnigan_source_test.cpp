// Real raw files through the access library's interface, as the Thermo reader sees them: the model code,
// every scan's description in the library's codes, and the points handed out with centroiding on (the
// stored peaks where a scan has them) and off (the profile as the vendor's library gives it).
#include "vemo/finnigan_reference.h"

#include "platform/vemo/finnigan_instrument_models.h"
#include "platform/vemo/thermo_interface.h"
#include "platform/vemo/vemo_codes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vemo;
using testsupport::ThermoReferenceScan;

namespace {

// Each file is read twice, with centroiding on and off; the model code is what the interface must
// report for it.
struct InterfaceCase {
    const char* file;
    bool centroiding;
    int modelCode;
};

const InterfaceCase interfaceCases[] = {
    {"small", true, InstrumentModel::LTQFT},
    {"small", false, InstrumentModel::LTQFT},
    {"small2", true, InstrumentModel::LTQOrbitrapVelos},
    {"small2", false, InstrumentModel::LTQOrbitrapVelos},
};

// Maps the reference's vendor names to the library's codes; any other name gives -1, so the
// comparison fails.
int analyzerCode(const std::string& vendorName)
{
    return vendorName == "MassAnalyzerITMS"   ? Analyzer::IonTrap
           : vendorName == "MassAnalyzerFTMS" ? Analyzer::FTMS
                                              : -1;
}

int ionizationCode(const std::string& vendorName)
{
    return vendorName == "ElectroSpray" ? Ionization::ESI : vendorName == "NanoSpray" ? Ionization::NSI : -1;
}

class FinniganThroughTheInterface : public testing::TestWithParam<InterfaceCase> {};

TEST_P(FinniganThroughTheInterface, HandsOutEveryScanAsTheVendorReadsIt)
{
    const InterfaceCase& c = GetParam();
    const std::vector<ThermoReferenceScan>& expected = testsupport::thermoReference(c.file).scans;
    ThermoInterface thermo;
    // Centroiding is set before initInterface and the file is opened after it; ThermoInterface
    // refuses setInputFile before initInterface.
    thermo.setCentroiding(c.centroiding);
    thermo.initInterface();
    thermo.setInputFile(testsupport::thermoData(QString(c.file) + ".RAW"));
    EXPECT_EQ(thermo.getInstrumentModel(), c.modelCode);
    EXPECT_EQ(thermo.getUVScanCount(), 0);
    ASSERT_EQ(thermo.getMSScanCount(), int(expected.size()));

    // Selecting the MS controller starts the scan cursor at the first scan.
    thermo.setMSController();
    for (const ThermoReferenceScan& ref : expected) {
        const std::string what = std::string(c.file) + " scan " + std::to_string(ref.number);
        // getNextMSScan hands out a new scan, which unique_ptr deletes at the end of each turn.
        std::unique_ptr<Scan> scan(thermo.getNextMSScan());
        ASSERT_TRUE(scan) << what;
        // The interface gives retention time in seconds while the reference keeps minutes, hence
        // the division by 60.
        EXPECT_NEAR(scan->getRetentionTime() / 60.0, ref.retentionTime, 1e-9) << what;
        EXPECT_EQ(scan->getMSLevel(), ref.msOrder) << what;
        EXPECT_EQ(scan->getPolarity(), ref.polarity == "Positive" ? Polarity::Positive : Polarity::Negative) << what;
        EXPECT_EQ(scan->getAnalyzer(), analyzerCode(ref.analyzer)) << what;
        EXPECT_EQ(scan->getIonization(), ionizationCode(ref.ionization)) << what;
        EXPECT_EQ(scan->getScanType(), ScanType::Full) << what;
        EXPECT_EQ(scan->getLowMass(), ref.lowMz) << what;
        EXPECT_EQ(scan->getHighMass(), ref.highMz) << what;
        EXPECT_EQ(scan->hasPrecursorList(), ref.msOrder > 1) << what;
        if (ref.msOrder > 1) {
            EXPECT_EQ(scan->getActivation(), Activation::CID) << what;
            EXPECT_NEAR(scan->getPrecursorMass(), ref.precursorMz, 1e-6) << what;
            EXPECT_EQ(scan->getCollisionEnergy(), ref.collisionEnergy) << what;
            // The precursor list holds exactly one mass, the same as the single precursor mass.
            EXPECT_EQ(scan->getPrecursorMasses(), std::vector<double>{scan->getPrecursorMass()}) << what;
            EXPECT_EQ(scan->getCollisionEnergies(), std::vector<double>{ref.collisionEnergy}) << what;
        } else {
            EXPECT_EQ(scan->getActivation(), Activation::None) << what;
        }

        // Centroiding hands a scan's stored peaks (FT label peaks, centroid scans); profile scans without
        // them, and every profile scan with centroiding off, hand the profile.
        const bool handsPeaks = ref.centroid || (c.centroiding && !ref.labelPeaks.empty());
        EXPECT_EQ(scan->getDataKind(), handsPeaks ? DataKind::Centroid : DataKind::Profile) << what;
        // Peaks of a centroid scan and any profile handed out come from P lines; only a profile
        // scan handed as peaks uses its L lines, e.g. an FT profile scan with label peaks and
        // centroiding on.
        const auto& points = ref.centroid || !handsPeaks ? ref.points : ref.labelPeaks;
        double* mz = nullptr;
        double* intensity = nullptr;
        scan->getMZArray(&mz);
        scan->getIntensityArray(&intensity);
        testsupport::expectReferencePoints(size_t(scan->getNumDataPoints()), mz, intensity, points, what);
    }
    // Once every reference scan has been handed out, the next call gives null.
    EXPECT_EQ(thermo.getNextMSScan(), nullptr);

    thermo.setAnalogController();
    QVector<double> times{1.0}, intensities{2.0};
    // These files have no analog channel 0, so the call must clear the prefilled vectors rather
    // than leave 1.0 and 2.0 in them.
    thermo.getChromatogram(0, times, intensities);
    EXPECT_TRUE(times.isEmpty() && intensities.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(ThermoFiles, FinniganThroughTheInterface, testing::ValuesIn(interfaceCases),
                         [](const testing::TestParamInfo<InterfaceCase>& info) {
                             // Names such as smallCentroiding and small2Profile.
                             return std::string(info.param.file) + (info.param.centroiding ? "Centroiding" : "Profile");
                         });

TEST(FinniganInstrumentModels, NamesGiveTheLibrarysCodes)
{
    // Names are matched ignoring case and extra spaces, as the padded "q EXACTIVE hf" shows; empty
    // and unknown names give Unknown.
    const std::pair<const char*, int> cases[] = {
        {"LTQ FT", InstrumentModel::LTQFT},
        {"Orbitrap Velos Pro", InstrumentModel::LTQOrbitrapVelos},
        {"  q  EXACTIVE   hf ", InstrumentModel::QExactive},
        {"Orbitrap Fusion Lumos", InstrumentModel::OrbitrapFusionLumos},
        {"LTQ Velos Pro", InstrumentModel::VelosPro},
        {"Orbitrap Exploris 480", InstrumentModel::OrbitrapExploris},
        {"TSQ Quantiva", InstrumentModel::TSQQuantiva},
        {"", InstrumentModel::Unknown},
        {"Mass spectrometer of the future", InstrumentModel::Unknown},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(instrumentModelCode(name), code) << name;
}

}  // namespace
