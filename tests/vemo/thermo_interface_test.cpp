// The Thermo access library read through its interface, on stores written by the fixture tool: every
// field a reader takes, null scans, the centroiding switch, UV thinning and analog channels.
#include "platform/vemo/thermo_interface.h"
#include "platform/vemo/vemo_codes.h"
#include "platform/vemo/vemo_exceptions.h"
#include "thermo_store_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Three MS entries, the middle one null; the numeric codes are checked against the library's named
// values in the first test, and the third scan's two precursors and energies run from the first
// stage to the last.
const char* const kTwoScans = R"({
  "instrument_model": 21,
  "ms_scans": [
    {"level": 1, "rt": 30.5, "window": [100, 400], "polarity": 2, "analyzer": 1, "ionization": 5,
     "scan_type": 3, "in_source": true, "profile": true,
     "mz": [100.0, 100.1, 100.2], "intensity": [1, 9, 2],
     "centroids": {"mz": [100.1], "intensity": [12]}},
    null,
    {"level": 3, "rt": 31, "window": [50, 600], "activation": 6, "precursor_mz": 300.25,
     "collision_energy": 35, "precursors": [500.5, 300.25], "energies": [30, 35],
     "window_chunk": true, "isolation_offset": 1.5, "mz": [60.5], "intensity": [7]}
  ]
})";

// Opens a store in the required order: settings first, then initInterface, then setInputFile;
// uvMsRatio is set before the file is opened.
std::unique_ptr<vemo::ThermoInterface> openInterface(const QString& path, bool centroiding = false, int uvMsRatio = 0)
{
    auto interface = std::make_unique<vemo::ThermoInterface>();
    interface->setVerbose(true);
    interface->setCentroiding(centroiding);
    interface->uvMsRatio = uvMsRatio;
    interface->initInterface();
    EXPECT_TRUE(interface->setInputFile(path));
    return interface;
}

// Copies getNumDataPoints values from the scan's array into a vector, so whole point lists compare
// with ==.
std::vector<double> points(vemo::Scan& scan, bool masses)
{
    double* values = nullptr;
    if (masses)
        scan.getMZArray(&values);
    else
        scan.getIntensityArray(&values);
    return std::vector<double>(values, values + scan.getNumDataPoints());
}

TEST(ThermoInterface, HandsOutEveryFieldOfEachMSScanAndNullForScansTheFileCannotProduce)
{
    const ThermoStoreFixture raw(kTwoScans);
    auto interface = openInterface(raw.path());
    EXPECT_EQ(interface->getInstrumentModel(), 21);
    // The null entry still counts, giving 3.
    EXPECT_EQ(interface->getMSScanCount(), 3);
    EXPECT_EQ(interface->getUVScanCount(), 0);
    interface->setMSController();

    std::unique_ptr<vemo::Scan> first(interface->getNextMSScan());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getMSLevel(), 1);
    // The stored retention time comes back unchanged.
    EXPECT_DOUBLE_EQ(first->getRetentionTime(), 30.5);
    EXPECT_DOUBLE_EQ(first->getLowMass(), 100.0);
    EXPECT_DOUBLE_EQ(first->getHighMass(), 400.0);
    EXPECT_EQ(first->getPolarity(), vemo::Polarity::Negative);
    EXPECT_EQ(first->getAnalyzer(), vemo::Analyzer::IonTrap);
    EXPECT_EQ(first->getIonization(), vemo::Ionization::APCI);
    EXPECT_EQ(first->getScanType(), vemo::ScanType::SIM);
    EXPECT_TRUE(first->isInSource());
    EXPECT_FALSE(first->hasPrecursorList());
    // With centroiding off, a profile scan hands its profile even though it stores centroids.
    EXPECT_EQ(first->getDataKind(), vemo::DataKind::Profile);
    EXPECT_EQ(points(*first, true), (std::vector<double>{100.0, 100.1, 100.2}));
    EXPECT_EQ(points(*first, false), (std::vector<double>{1, 9, 2}));

    // A null entry gives nullptr but still moves the cursor, so the next call hands the third
    // scan.
    EXPECT_EQ(interface->getNextMSScan(), nullptr) << "scan 2 is stored as one the library cannot produce";

    std::unique_ptr<vemo::Scan> third(interface->getNextMSScan());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->getMSLevel(), 3);
    EXPECT_EQ(third->getActivation(), vemo::Activation::HCD);
    // Without "profile": true a scan is stored as peaks and handed as centroid.
    EXPECT_EQ(third->getDataKind(), vemo::DataKind::Centroid);
    EXPECT_DOUBLE_EQ(third->getPrecursorMass(), 300.25);
    EXPECT_DOUBLE_EQ(third->getCollisionEnergy(), 35.0);
    EXPECT_TRUE(third->hasPrecursorList());
    // The precursor list keeps stored order, its last mass being the one getPrecursorMass returns.
    EXPECT_EQ(third->getPrecursorMasses(), (std::vector<double>{500.5, 300.25}));
    EXPECT_EQ(third->getCollisionEnergies(), (std::vector<double>{30, 35}));
    EXPECT_TRUE(third->isWindowChunk());
    EXPECT_DOUBLE_EQ(third->getIsolationOffset(), 1.5);
    EXPECT_EQ(points(*third, true), (std::vector<double>{60.5}));

    EXPECT_EQ(interface->getNextMSScan(), nullptr) << "past the last scan";
    // Selecting the controller again resets the cursor, which past the end otherwise keeps giving
    // null.
    interface->setMSController();
    std::unique_ptr<vemo::Scan> again(interface->getNextMSScan());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getMSLevel(), 1) << "selecting the controller starts over at the first scan";
}

TEST(ThermoInterface, CentroidingHandsTheStoredCentroidsOfProfileScansAndLeavesOthersAlone)
{
    const ThermoStoreFixture raw(R"({"ms_scans": [
        {"level": 1, "profile": true, "mz": [1, 2, 3], "intensity": [1, 5, 1],
         "centroids": {"mz": [2.01], "intensity": [7]}},
        {"level": 1, "profile": true, "mz": [4, 5], "intensity": [2, 2]},
        {"level": 1, "mz": [6], "intensity": [3]}]})");
    // Centroiding is on here, unlike in the first test.
    auto interface = openInterface(raw.path(), true);
    interface->setMSController();
    std::unique_ptr<vemo::Scan> withCentroids(interface->getNextMSScan());
    std::unique_ptr<vemo::Scan> withoutCentroids(interface->getNextMSScan());
    std::unique_ptr<vemo::Scan> peaks(interface->getNextMSScan());
    ASSERT_TRUE(withCentroids && withoutCentroids && peaks);
    EXPECT_EQ(withCentroids->getDataKind(), vemo::DataKind::Centroid);
    EXPECT_EQ(points(*withCentroids, true), (std::vector<double>{2.01}));
    EXPECT_EQ(points(*withCentroids, false), (std::vector<double>{7}));
    // A profile scan with no stored centroids is handed as profile even with centroiding on.
    EXPECT_EQ(withoutCentroids->getDataKind(), vemo::DataKind::Profile) << "the reader centroids it";
    EXPECT_EQ(points(*withoutCentroids, true), (std::vector<double>{4, 5}));
    EXPECT_EQ(peaks->getDataKind(), vemo::DataKind::Centroid);
    EXPECT_EQ(points(*peaks, true), (std::vector<double>{6}));
}

TEST(ThermoInterface, UVScansComeInFileOrderAndTheRatioThinsThem)
{
    // Two MS scans and nine UV scans: a ratio of 1 keeps every fourth UV scan (9 / 2 / 1 = 4).
    QString json = R"({"ms_scans": [{"level": 1}, {"level": 1}], "uv_scans": [)";
    for (int i = 1; i <= 9; ++i)
        json += QString(R"(%1{"time": %2, "points": [[200, %2], [210.5, 0.25]]})").arg(i > 1 ? "," : "").arg(i * 6);
    json += "]}";
    const ThermoStoreFixture raw(json);

    struct Case {
        int ratio;
        std::vector<double> times;
    };
    // Ratio 0 keeps all nine; ratio 2 keeps every second, 9 / 2 / 2 = 2 in integer division,
    // giving 6, 18, 30, 42, 54.
    const Case cases[] = {{0, {6, 12, 18, 24, 30, 36, 42, 48, 54}}, {1, {6, 30, 54}}, {2, {6, 18, 30, 42, 54}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        // A new interface per ratio, since the ratio is set before the file is opened.
        auto interface = openInterface(raw.path(), false, c.ratio);
        ASSERT_EQ(interface->getUVScanCount(), int(c.times.size()));
        interface->setUVController();
        std::vector<double> times;
        // The loop ends at the first null, which comes after the last kept UV scan.
        while (std::unique_ptr<vemo::UVScan> scan{interface->getNextUVScan()}) {
            times.push_back(scan->getTime());
            const std::vector<vemo::UVSpectrum::Point> expected = {{200, scan->getTime()}, {210.5, 0.25}};
            EXPECT_EQ(std::vector<vemo::UVSpectrum::Point>(scan->getSpectrum().begin(), scan->getSpectrum().end()),
                      expected);
        }
        EXPECT_EQ(times, c.times);
    }
}

TEST(ThermoInterface, AnalogChannelsAreHandedAsStoredAndAnAbsentOneIsEmpty)
{
    const ThermoStoreFixture raw(R"({"analog": [
        {"channel": 2, "times": [0.5, 1.0, 1.5], "samples": [10, 20]}]})");
    auto interface = openInterface(raw.path());
    interface->setAnalogController();
    // Both vectors are prefilled with 99, so the checks show getChromatogram replaces their
    // contents rather than appending.
    QVector<double> times{99};
    QVector<double> values{99};
    interface->getChromatogram(2, times, values);
    EXPECT_EQ(times, (QVector<double>{0.5, 1.0, 1.5}));
    EXPECT_EQ(values, (QVector<double>{10, 20})) << "unequal lengths are handed as stored; the reader warns";
    // Channel 0 is not stored, so both vectors come back empty.
    interface->getChromatogram(0, times, values);
    EXPECT_TRUE(times.isEmpty());
    EXPECT_TRUE(values.isEmpty());
}

TEST(ThermoInterface, CallsOutOfOrderAreRefused)
{
    const ThermoStoreFixture raw(kTwoScans);
    // setInputFile before initInterface throws.
    vemo::ThermoInterface notInitialised;
    EXPECT_THROW(notInitialised.setInputFile(raw.path()), vemo::ThermoInterfaceException);

    vemo::ThermoInterface noFile;
    noFile.initInterface();
    // A controller cannot be selected before a file is open.
    EXPECT_THROW(noFile.setMSController(), vemo::ThermoInterfaceException);

    auto interface = openInterface(raw.path());
    // An MS scan cannot be read before any controller is selected.
    EXPECT_THROW(interface->getNextMSScan(), vemo::ThermoInterfaceException);
    interface->setUVController();
    try {
        interface->getNextMSScan();
        FAIL() << "an MS scan was handed out under the UV controller";
    } catch (const vemo::ThermoInterfaceException& e) {
        // The message starts with the store's path, then names the call that must come first.
        EXPECT_EQ(std::string(e.what()), raw.path().toStdString() + ": setMSController must come first");
    }
}

}  // namespace
