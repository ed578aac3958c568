// Every wrapper operation hands back what ventrel-fixture wrote.
#include "masslynx/raw_fixture.h"
#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/masslynx_raw_analog_reader.h"
#include "readers/waters/masslynx_raw_chromatogram_reader.h"
#include "readers/waters/masslynx_raw_info.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace orvo;

namespace {

// Five functions of different types: one with two mass ranges and an explicit time range, an MRM
// function with two transitions, a DAD function, and a TOF function with drift data. There are
// also two analog channels and the parameters for cross sections.
const char* description = R"json({
  "functions": [
    {"type": "TOF MS", "ion_mode": "ES+", "continuum": true, "mass_range": [50, 1200],
     "items": {"462": "4", "481": "1"},
     "scans": [
       {"rt": 0.5, "masses": [100.5, 200.25, 300.125], "intensities": [10, 20.5, 30], "flags": [0, 2, 1],
        "items": {"477": "500.25", "462": "6.5"}},
       {"rt": 0.625, "masses": [400], "intensities": [1]}]},
    {"type": "TOFD", "ion_mode": "ES-", "mass_ranges": [[50, 600], [600, 1200]], "time_range": [1, 2],
     "scans": [{"rt": 1.5, "masses": [150], "intensities": [3]}]},
    {"type": "MRM", "mrm": [
       {"precursor": 500.5, "product": 200.25, "times": [1, 2, 3], "intensities": [4, 5, 6]},
       {"precursor": 400.5, "product": 150.75, "times": [1.5, 2.5, 3.5], "intensities": [7, 8, 9]}]},
    {"type": "DAD", "scans": [{"rt": 0.125, "masses": [200, 210], "intensities": [0.5, 0.25]}]},
    {"type": "TOF MS", "mass_range": [100, 1000], "scans": [{"rt": 2.0}, {"rt": 2.5}],
     "drift": {"times": [0.5, 1.25, 2.0], "scans": [
       {"scale": [100, 150, 200, 250], "scale_offset": 10,
        "bins": [{"bin": 2, "indices": [10, 12], "intensities": [5, 6], "flags": [0, 2]}]}]}}
  ],
  "analog": [{"description": "Pressure", "times": [0.25], "values": [100]},
             {"description": "RAD 1", "times": [0.25, 0.5, 0.75], "values": [3.5, 4.5, 2.5]}],
  "ccs": {"coefficient": 350, "exponent": 0.6, "edc": 1.5, "gas_mass": 28}
})json";

// The suite builds one store in SetUpTestSuite and releases it in TearDownTestSuite, and every
// test reads that shared copy.
class AccessLayerRoundTrip : public testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<RawFixture>(description); }
    static void TearDownTestSuite() { fixture_.reset(); }
    static std::unique_ptr<RawFixture> fixture_;
};

std::unique_ptr<RawFixture> AccessLayerRoundTrip::fixture_;

TEST_F(AccessLayerRoundTrip, InfoDescribesFunctions)
{
    MassLynxRawInfo info(fixture_->pathText());
    ASSERT_EQ(info.getFunctionCount(), 5);
    const char* types[] = {"TOF MS", "TOFD", "MRM", "DAD", "TOF MS"};
    // The MRM function lists no scans, so its count is 0.
    const int scans[] = {2, 1, 0, 1, 2};
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(info.getFunctionTypeString(info.getFunctionType(f)), types[f]) << f;
        EXPECT_EQ(info.getScanCount(f), scans[f]) << f;
    }
    EXPECT_EQ(info.getIonModeString(info.getIonMode(0)), "ES+");
    EXPECT_EQ(info.getIonModeString(info.getIonMode(1)), "ES-");
    EXPECT_TRUE(info.isContinuum(0));
    EXPECT_FALSE(info.isContinuum(1));
    // Function 0 has no `time_range`, so its range runs from its first to its last scan time, 0.5
    // to 0.625. Function 1 gives [1, 2] explicitly, even though its only scan is at 1.5.
    EXPECT_EQ(info.getAcquisitionTimeRange(0), std::make_pair(0.5f, 0.625f));
    EXPECT_EQ(info.getAcquisitionTimeRange(1), std::make_pair(1.0f, 2.0f));
    EXPECT_EQ(info.getAcquisitionMassRange(0, 0), std::make_pair(50.0f, 1200.0f));
    // The second argument picks one of `mass_ranges`, so index 1 of function 1 is [600, 1200].
    EXPECT_EQ(info.getAcquisitionMassRange(1, 1), std::make_pair(600.0f, 1200.0f));
    EXPECT_EQ(info.getRetentionTime(0, 1), 0.625f);
    EXPECT_EQ(info.getRetentionTime(3, 0), 0.125f);
    EXPECT_EQ(info.getMRMCount(2), 2);
    EXPECT_EQ(info.getMRMCount(0), 0);
    // For the MRM function, mass range 1 gives transition 1's precursor and product, 400.5 and
    // 150.75.
    EXPECT_EQ(info.getAcquisitionMassRange(2, 1), std::make_pair(400.5f, 150.75f));
    // In scan 0, the scan's 462 value "6.5" overrides the function's "4". Scan 1 falls back to the
    // function's "4", and 477, which only scan 0 sets, gives "".
    EXPECT_EQ(info.getScanItems(0, 0, {462, 477, 481}), (std::vector<std::string>{"6.5", "500.25", "1"}));
    EXPECT_EQ(info.getScanItems(0, 1, {462, 477, 481}), (std::vector<std::string>{"4", "", "1"}));
}

TEST_F(AccessLayerRoundTrip, ScansWithFlagsThroughEveryScanReader)
{
    MassLynxRawInfo info(fixture_->pathText());
    MassLynxRawScanReader fromPath(fixture_->pathText());
    MassLynxRawScanReader fromInfo(info);
    Extended::MassLynxRawScanReader extended(info);
    // The reader opened from a path, the one built from `info` and the extended one seen through
    // its base type must all return the same points.
    for (MassLynxRawScanReader* reader : {&fromPath, &fromInfo, static_cast<MassLynxRawScanReader*>(&extended)}) {
        std::vector<float> masses, intensities;
        std::vector<unsigned char> flags;
        reader->readScanFlags(0, 0, masses, intensities, flags);
        EXPECT_EQ(masses, (std::vector<float>{100.5f, 200.25f, 300.125f}));
        EXPECT_EQ(intensities, (std::vector<float>{10.0f, 20.5f, 30.0f}));
        EXPECT_EQ(flags, (std::vector<unsigned char>{0, 2, 1}));
        // The vectors still hold scan 0's three points, so this shows that `readScan` replaces
        // them with the DAD scan's two points.
        reader->readScan(3, 0, masses, intensities);
        EXPECT_EQ(masses, (std::vector<float>{200.0f, 210.0f}));
        EXPECT_EQ(intensities, (std::vector<float>{0.5f, 0.25f}));
    }
}

TEST_F(AccessLayerRoundTrip, DriftBinsMassScalesAndCrossSections)
{
    MassLynxRawInfo info(fixture_->pathText());
    // The count equals the number of drift times, 3; a function without drift data gives 0.
    EXPECT_EQ(info.getDriftScanCount(4), 3);
    EXPECT_EQ(info.getDriftScanCount(0), 0);
    // Drift bin 1 is the second drift time, 1.25.
    EXPECT_EQ(info.getDriftTime(4, 1), 1.25f);

    Extended::MassLynxRawScanReader reader(info);
    std::vector<float> scale;
    int offset = 0;
    reader.getDriftMassScale(4, 0, scale, offset);
    EXPECT_EQ(scale, (std::vector<float>{100.0f, 150.0f, 200.0f, 250.0f}));
    EXPECT_EQ(offset, 10);
    std::vector<int> indices;
    std::vector<float> intensities;
    std::vector<unsigned char> flags;
    reader.readDriftScanFlagsIndex(4, 0, 2, indices, intensities, flags);
    EXPECT_EQ(indices, (std::vector<int>{10, 12}));
    EXPECT_EQ(intensities, (std::vector<float>{5.0f, 6.0f}));
    EXPECT_EQ(flags, (std::vector<unsigned char>{0, 2}));
    // The index → m/z rule the ion-mobility reader applies.
    ASSERT_EQ(indices.size(), 2u);
    // Index 12 minus offset 10 gives position 2 of the scale, which holds 200.
    EXPECT_EQ(scale[indices[1] - offset], 200.0f);

    // The drift time is corrected by edc * sqrt(m/z) / 1000: 5 - 1.5 * 22.36 / 1000 ≈ 4.9665. It
    // is then scaled by the coefficient 350 and the charge 2, raised to the exponent 0.6, and
    // divided by the square root of the reduced mass of ion mass 1000 (500 * 2) and gas mass 28,
    // that is 1000 * 28 / 1028 ≈ 27.24.
    const double corrected = 5.0 - 1.5 * std::sqrt(500.0) / 1000.0;
    const double expected = 350.0 * 2 * std::pow(corrected, 0.6) / std::sqrt(1000.0 * 28.0 / 1028.0);
    EXPECT_FLOAT_EQ(info.getCollisionalCrossSection(5.0f, 500.0f, 2), static_cast<float>(expected));
}

TEST_F(AccessLayerRoundTrip, MrmChromatogramsOneTransitionAtATime)
{
    MassLynxRawInfo info(fixture_->pathText());
    MassLynxRawChromatogramReader reader(info);
    std::vector<float> times, intensities;
    // Asking for transition 1 alone gives only its three points, even though transition 0 comes
    // first in the store.
    reader.readMRMChromatograms(2, {1}, times, intensities);
    EXPECT_EQ(times, (std::vector<float>{1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(intensities, (std::vector<float>{7.0f, 8.0f, 9.0f}));
    // Transitions are appended in the order they are requested, and the previous contents of the
    // reused vectors are replaced rather than kept.
    reader.readMRMChromatograms(2, {0, 1}, times, intensities);
    EXPECT_EQ(times, (std::vector<float>{1.0f, 2.0f, 3.0f, 1.5f, 2.5f, 3.5f}));
    EXPECT_EQ(intensities, (std::vector<float>{4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f}));
}

TEST_F(AccessLayerRoundTrip, AnalogChannels)
{
    MassLynxRawAnalogReader analog(fixture_->pathText());
    // The channel count must be exactly 2, because the descriptions and data below are read by
    // channel index.
    ASSERT_EQ(analog.getChannelCount(), 2);
    EXPECT_EQ(analog.getChannelDescription(0), "Pressure");
    EXPECT_EQ(analog.getChannelDescription(1), "RAD 1");
    std::vector<float> times, values;
    // Channel 1 comes back with all three points, times and values in their stored order.
    analog.readChannel(1, times, values);
    EXPECT_EQ(times, (std::vector<float>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(values, (std::vector<float>{3.5f, 4.5f, 2.5f}));
}

}  // namespace
