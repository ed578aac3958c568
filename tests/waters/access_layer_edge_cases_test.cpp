// What the readers rely on at the edges: absent or empty arrays give empty containers, absent texts
// give empty texts, and scan-item texts split at every delimiter.
#include "masslynx/raw_fixture.h"
#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/masslynx_raw_analog_reader.h"
#include "readers/waters/masslynx_raw_chromatogram_reader.h"
#include "readers/waters/masslynx_raw_info.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvo;

namespace {

// Function 0 has a null ion mode, function-level and scan-level items, and scans with absent
// arrays and with empty ones. Function 1 has a null type and a drift scan whose scale is null.
// Function 2 has one MRM transition with no data. Analog channel 0 has a null description, and
// channel 1 has empty arrays.
const char* description = R"json({
  "functions": [
    {"type": "TOF MS", "ion_mode": null, "scan_items": [500], "items": {"462": "", "481": "1"},
     "scans": [
       {"rt": 0.5, "masses": [100.5, 200.25], "intensities": [10, 20], "flags": [2, 0],
        "items": {"477": "500.25", "462": "6.5"}},
       {"rt": 0.75},
       {"rt": 1.0, "masses": [], "intensities": [], "flags": []}]},
    {"type": null, "scans": [{"rt": 1.5}],
     "drift": {"times": [0.5, 1.0], "scans": [{"scale": null, "scale_offset": 4, "bins": [{"bin": 1, "indices": [], "intensities": []}]}]}},
    {"type": "MRM", "mrm": [{"precursor": 500, "product": 200}]}
  ],
  "analog": [{"description": null}, {"description": "RAD 1", "times": [], "values": []}]
})json";

// The suite builds one store in SetUpTestSuite and destroys it in TearDownTestSuite; the tests
// only read it, so they can share it.
class AccessLayerEdgeCases : public testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<RawFixture>(description); }
    static void TearDownTestSuite() { fixture_.reset(); }
    static std::unique_ptr<RawFixture> fixture_;
};

std::unique_ptr<RawFixture> AccessLayerEdgeCases::fixture_;

TEST_F(AccessLayerEdgeCases, AbsentOrEmptyArraysGiveEmptyContainers)
{
    MassLynxRawInfo info(fixture_->pathText());
    Extended::MassLynxRawScanReader reader(info);
    // Scan 1 has no arrays at all and scan 2 has empty ones; each must clear the prefilled
    // containers.
    for (int scan : {1, 2}) {
        SCOPED_TRACE(scan);
        // Containers that held an earlier scan must come back empty, not keep stale points.
        std::vector<float> masses{1, 2, 3}, intensities{4, 5, 6};
        std::vector<unsigned char> flags{7};
        reader.readScanFlags(0, scan, masses, intensities, flags);
        EXPECT_TRUE(masses.empty());
        EXPECT_TRUE(intensities.empty());
        EXPECT_TRUE(flags.empty());
        // The containers are refilled so that `readScan` is also shown to clear them, not just
        // `readScanFlags`.
        masses = {1};
        intensities = {1};
        reader.readScan(0, scan, masses, intensities);
        EXPECT_TRUE(masses.empty());
        EXPECT_TRUE(intensities.empty());
    }

    std::vector<int> indices{1};
    std::vector<float> intensities{1};
    std::vector<unsigned char> flags{1};
    // Bin 1 is listed with empty arrays and bin 0 is not listed at all. Only the first pass starts
    // from prefilled containers; the second shows that nothing is added.
    for (int bin : {0, 1}) {
        reader.readDriftScanFlagsIndex(1, 0, bin, indices, intensities, flags);
        EXPECT_TRUE(indices.empty()) << bin;
        EXPECT_TRUE(intensities.empty()) << bin;
        EXPECT_TRUE(flags.empty()) << bin;
    }
    std::vector<float> scale{1};
    // The offset starts at -1, so the result shows that `scale_offset` 4 is written even though
    // the scale is null and comes back empty.
    int offset = -1;
    reader.getDriftMassScale(1, 0, scale, offset);
    EXPECT_TRUE(scale.empty());
    EXPECT_EQ(offset, 4);

    MassLynxRawChromatogramReader chromatograms(info);
    std::vector<float> times{1}, chromatogram{1};
    // Transition 0 of function 2 has no times or intensities, so both containers must come back
    // empty.
    chromatograms.readMRMChromatograms(2, {0}, times, chromatogram);
    EXPECT_TRUE(times.empty());
    EXPECT_TRUE(chromatogram.empty());

    MassLynxRawAnalogReader analog(fixture_->pathText());
    // Channel 0 has no arrays and channel 1 has empty ones; both give empty containers.
    for (int channel : {0, 1}) {
        std::vector<float> channelTimes{1}, values{1};
        analog.readChannel(channel, channelTimes, values);
        EXPECT_TRUE(channelTimes.empty()) << channel;
        EXPECT_TRUE(values.empty()) << channel;
    }
}

TEST_F(AccessLayerEdgeCases, AbsentTextsAreEmpty)
{
    MassLynxRawInfo info(fixture_->pathText());
    // Function 0's ion mode and function 1's type are null, and each gives an empty string rather
    // than an error.
    EXPECT_EQ(info.getIonModeString(info.getIonMode(0)), "");
    EXPECT_EQ(info.getFunctionTypeString(info.getFunctionType(1)), "");
    MassLynxRawAnalogReader analog(fixture_->pathText());
    EXPECT_EQ(analog.getChannelDescription(0), "");
    EXPECT_EQ(analog.getChannelDescription(1), "RAD 1");
}

TEST_F(AccessLayerEdgeCases, ScanItemTextsSplitAtEveryDelimiter)
{
    MassLynxRawInfo info(fixture_->pathText());
    // The codes are gathered from the function items (462, 481), the scan items (477, 462) and
    // `scan_items` (500), and come back sorted with 462 once.
    EXPECT_EQ(info.getScanItemsInFunction(0), (std::vector<int>{462, 477, 481, 500}));

    struct Case {
        int scan;
        std::vector<int> codes;
        std::vector<std::string> values;
    };
    // A scan's own value takes precedence over the function's. For scan 0, code 462 gives "6.5"
    // from the scan, not the function's "". Scan 1 has no items, so 462 falls back to the
    // function's "" and 481 to "1". Code 500 is listed but has no value anywhere, so it gives "".
    const Case cases[] = {
        {0, {481}, {"1"}},  // one item: a text without delimiter is one value
        {0, {477}, {"500.25"}},
        {1, {462}, {""}},  // an empty value is still one value
        {1, {500}, {""}},  // no value recorded at all
        {0, {462, 477, 481, 500}, {"6.5", "500.25", "1", ""}},
        {1, {462, 477, 481}, {"", "", "1"}},
        {0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.codes) + " of scan " + std::to_string(c.scan));
        EXPECT_EQ(info.getScanItems(0, c.scan, c.codes), c.values);
    }
    // Unknown code 999 gives an empty name, so the result still has one name per requested code.
    EXPECT_EQ(info.getScanItemNames({462, 477, 481, 999}),
              (std::vector<std::string>{"Collision energy", "Set mass", "SONAR enabled", ""}));
    EXPECT_EQ(info.getScanItemNames({481}), (std::vector<std::string>{"SONAR enabled"}));
    // Function 2 defines no items, so its list is empty.
    EXPECT_TRUE(info.getScanItemsInFunction(2).empty());
}

}  // namespace
