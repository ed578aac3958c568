// Every read of the C interface hands back exactly what the builder wrote.
#include "c_api.h"
#include "raw_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The suite's acquisition has five functions, numbered 0 to 4 in order. Function 0's four scans
// cover full, empty, absent-array and flagless cases. Function 2 is MRM with no scans, and
// function 4 carries drift bins. There are also two analog channels and a CCS calibration, and
// scan item 500 has an explicitly null name.
const char* description = R"json({
  "item_delimiter": ";",
  "scan_item_names": {"462": "Collision energy (eV)", "500": null},
  "functions": [
    {"type": "TOF MS", "ion_mode": "ES+", "continuum": true, "mass_range": [50, 1200], "time_range": [0.25, 0.75],
     "scan_items": [500], "items": {"462": 4, "481": true},
     "scans": [
       {"rt": 0.5, "masses": [100.5, 200.25, 300.125], "intensities": [10, 20.5, 30], "flags": [0, 2, 1],
        "items": {"477": 500.25, "462": "6.5"}},
       {"rt": 0.625, "masses": [], "intensities": []},
       {"rt": 0.75},
       {"rt": 0.875, "masses": [400], "intensities": [1]}
     ]},
    {"type": "TOFD", "ion_mode": "ES-", "mass_ranges": [[50, 600], [600, 1200]],
     "scans": [{"rt": 1.5, "masses": [150], "intensities": [3]}]},
    {"type": "MRM", "mrm": [
       {"precursor": 500.5, "product": 200.25, "times": [1, 2, 3], "intensities": [4, 5, 6]},
       {"precursor": 500.5, "product": 150.75, "times": [1.5, 2.5, 3.5], "intensities": [7, 8, 9]},
       {"precursor": 400, "product": 100, "times": [1], "intensities": [2]}]},
    {"type": "DAD", "ion_mode": null, "scans": [{"rt": 0.125, "masses": [200, 210], "intensities": [0.5, 0.25]}]},
    {"type": "TOF MS", "mass_range": [100, 1000], "scans": [{"rt": 2.0}, {"rt": 2.5}],
     "drift": {"times": [0.5, 1.25, 2.0], "scans": [
       {"scale": [100, 150, 200, 250], "scale_offset": 10,
        "bins": [{"bin": 0, "indices": [10, 12], "intensities": [5, 6], "flags": [0, 2]},
                 {"bin": 2, "indices": [], "intensities": []}]},
       {"bins": [{"bin": 1, "indices": [13], "intensities": [7]}, {"bin": 2, "indices": [11, 12]}]}]}}
  ],
  "analog": [{"description": "RAD 1", "times": [0.25, 0.5], "values": [3.5, 4.5]}, {"description": null}],
  "ccs": {"coefficient": 350, "exponent": 0.6, "edc": 1.5, "gas_mass": 28}
})json";

class MassLynxStoreRead : public testing::Test {
protected:
    // The raw directory is built once for the suite, because building runs an external program.
    // Each test still opens its own reader in SetUp.
    static void SetUpTestSuite() { fixture_ = std::make_unique<RawFixture>(description); }
    // Resetting destroys the fixture, and with it the temporary directory, after the last test.
    static void TearDownTestSuite() { fixture_.reset(); }

    void SetUp() override
    {
        // If the open fails, the assertion stops the test and prints the text recorded for
        // MASSLYNX_BAD_STORE.
        ASSERT_EQ(createRawReaderFromPath(fixture_->pathText().c_str(), MASSLYNX_INFO_READER, reader_.out()),
                  MASSLYNX_OK)
            << errorMessage(MASSLYNX_BAD_STORE);
    }

    static std::unique_ptr<RawFixture> fixture_;
    Reader reader_;
};

std::unique_ptr<RawFixture> MassLynxStoreRead::fixture_;

// Goes from a function to its type code and back to text. The tests compare texts, because the
// shown code never fixes the numeric codes.
std::string typeText(MassLynxReaderHandle reader, int function)
{
    int type = -1;
    EXPECT_EQ(getFunctionType(reader, function, &type), MASSLYNX_OK);
    Text text;
    EXPECT_EQ(getFunctionTypeString(reader, type, &text), MASSLYNX_OK);
    return text.str();
}

// The same round trip for ion modes. An explicitly null ion mode reads back as "<null>".
std::string ionModeText(MassLynxReaderHandle reader, int function)
{
    int mode = -1;
    EXPECT_EQ(getIonMode(reader, function, &mode), MASSLYNX_OK);
    Text text;
    EXPECT_EQ(getIonModeString(reader, mode, &text), MASSLYNX_OK);
    return text.str();
}

TEST_F(MassLynxStoreRead, FunctionsWithTypesModesAndRanges)
{
    int count = 0;
    ASSERT_EQ(getFunctionCount(reader_, &count), MASSLYNX_OK);
    ASSERT_EQ(count, 5);

    struct Expected {
        const char* type;
        const char* ionMode;
        int continuum;
        float start, end;
        int scans;
    };
    // Function 0 takes its time range from the given time_range (0.25 to 0.75), not from its scans
    // (0.5 to 0.875). The MRM function's range spans all its transition times, 1.0 to 3.5, and it
    // has no scans. MRM gives no ion_mode and reads ES+, while DAD's explicit null reads "<null>".
    const Expected expected[] = {{"TOF MS", "ES+", 1, 0.25f, 0.75f, 4},
                                 {"TOFD", "ES-", 0, 1.5f, 1.5f, 1},
                                 {"MRM", "ES+", 0, 1.0f, 3.5f, 0},
                                 {"DAD", "<null>", 0, 0.125f, 0.125f, 1},
                                 {"TOF MS", "ES+", 0, 2.0f, 2.5f, 2}};
    for (int f = 0; f < 5; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(typeText(reader_, f), expected[f].type);
        EXPECT_EQ(ionModeText(reader_, f), expected[f].ionMode);
        int continuum = -1;
        ASSERT_EQ(isContinuum(reader_, f, &continuum), MASSLYNX_OK);
        EXPECT_EQ(continuum, expected[f].continuum);
        float start = -1, end = -1;
        ASSERT_EQ(getAcquisitionTimeRange(reader_, f, &start, &end), MASSLYNX_OK);
        EXPECT_EQ(start, expected[f].start);
        EXPECT_EQ(end, expected[f].end);
        int scans = -1;
        ASSERT_EQ(getScanCount(reader_, f, &scans), MASSLYNX_OK);
        EXPECT_EQ(scans, expected[f].scans);
    }
    // Functions of one type text share the type code.
    int first = 0, last = 0;
    // Return codes are not checked here; only the two codes are compared.
    getFunctionType(reader_, 0, &first);
    getFunctionType(reader_, 4, &last);
    EXPECT_EQ(first, last);

    float low = 0, high = 0;
    // Function 1 has two mass ranges, and index 1 selects the second, [600, 1200].
    ASSERT_EQ(getAcquisitionMassRange(reader_, 1, 1, &low, &high), MASSLYNX_OK);
    EXPECT_EQ(low, 600.0f);
    EXPECT_EQ(high, 1200.0f);
    // For MRM functions the index selects a transition: (precursor, product).
    ASSERT_EQ(getAcquisitionMassRange(reader_, 2, 1, &low, &high), MASSLYNX_OK);
    // Transition 1 is (500.5, 150.75), so low carries the precursor and high the product, even
    // though low exceeds high.
    EXPECT_EQ(low, 500.5f);
    EXPECT_EQ(high, 150.75f);
    int transitions = -1;
    ASSERT_EQ(getMRMCount(reader_, 2, &transitions), MASSLYNX_OK);
    EXPECT_EQ(transitions, 3);
    // A function without transitions gives a count of 0, not an error.
    ASSERT_EQ(getMRMCount(reader_, 0, &transitions), MASSLYNX_OK);
    EXPECT_EQ(transitions, 0);
}

TEST_F(MassLynxStoreRead, RetentionTimesPerScan)
{
    const float expected[] = {0.5f, 0.625f, 0.75f, 0.875f};
    for (int s = 0; s < 4; ++s) {
        float time = -1;
        ASSERT_EQ(getRetentionTime(reader_, 0, s, &time), MASSLYNX_OK);
        EXPECT_EQ(time, expected[s]);
    }
}

TEST_F(MassLynxStoreRead, IndicesOutsideTheAcquisitionAreOutOfRange)
{
    float a = 0, b = 0;
    int n = 0;
    // These outputs are shared by every lambda below, which capture them by reference.
    Out<float> m, i;
    Text text;
    struct Case {
        const char* name;
        std::function<int()> call;
        std::string message;
    };
    // Bounds in the messages: function 1 has one scan, function 0 has one mass range, and function
    // 4 has three drift times. So scan 1, mass range 1 and drift bin 3 each lie one past the end.
    const Case cases[] = {
        {"function", [&] { return getScanCount(reader_, 5, &n); },
         "function 5 does not exist (the acquisition has 5 functions)"},
        {"negative function", [&] { return getFunctionType(reader_, -1, &n); },
         "function -1 does not exist (the acquisition has 5 functions)"},
        {"scan", [&] { return getRetentionTime(reader_, 0, 4, &a); },
         "scan 4 of function 0 does not exist (it has 4 scans)"},
        {"scan read", [&] { return readScan(reader_, 1, 1, &m, &i, &n); },
         "scan 1 of function 1 does not exist (it has 1 scans)"},
        {"mass range", [&] { return getAcquisitionMassRange(reader_, 0, 1, &a, &b); },
         "mass range 1 of function 0 does not exist (it has 1)"},
        {"drift bin", [&] { return getDriftTime(reader_, 4, 3, &a); },
         "drift bin 3 of function 4 does not exist (it has 3 drift bins)"},
        {"type code", [&] { return getFunctionTypeString(reader_, 77, &text); }, "unknown function type 77"},
        {"ion mode", [&] { return getIonModeString(reader_, 77, &text); }, "unknown ion mode 77"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), MASSLYNX_OUT_OF_RANGE);
        // The recorded message is read right after each call, because the next case replaces the
        // message for MASSLYNX_OUT_OF_RANGE.
        EXPECT_EQ(errorMessage(MASSLYNX_OUT_OF_RANGE), c.message);
    }
}

TEST_F(MassLynxStoreRead, ScanArraysWithFlagsAbsentAndEmpty)
{
    Out<float> masses, intensities;
    Out<unsigned char> flags;
    int size = -1;
    // values(size) reads size elements from the handed-out array. The flags come back exactly as
    // written: 0, 2, 1.
    ASSERT_EQ(readScanFlags(reader_, 0, 0, &masses, &intensities, &flags, &size), MASSLYNX_OK);
    ASSERT_EQ(size, 3);
    EXPECT_EQ(masses.values(size), (std::vector<float>{100.5f, 200.25f, 300.125f}));
    EXPECT_EQ(intensities.values(size), (std::vector<float>{10.0f, 20.5f, 30.0f}));
    EXPECT_EQ(flags.values(size), (std::vector<unsigned char>{0, 2, 1}));

    // An empty scan has a length of 0; a scan without arrays hands out null arrays.
    Out<float> emptyMasses, emptyIntensities;
    ASSERT_EQ(readScan(reader_, 0, 1, &emptyMasses, &emptyIntensities, &size), MASSLYNX_OK);
    EXPECT_EQ(size, 0);
    Out<float> absentMasses, absentIntensities;
    Out<unsigned char> absentFlags;
    // Scan 2 was written with only a time, so all three arrays come back null.
    ASSERT_EQ(readScanFlags(reader_, 0, 2, &absentMasses, &absentIntensities, &absentFlags, &size), MASSLYNX_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(absentMasses.pointer, nullptr);
    EXPECT_EQ(absentIntensities.pointer, nullptr);
    EXPECT_EQ(absentFlags.pointer, nullptr);

    // A scan stored without flags has no flagged point.
    Out<float> m3, i3;
    Out<unsigned char> f3;
    ASSERT_EQ(readScanFlags(reader_, 0, 3, &m3, &i3, &f3, &size), MASSLYNX_OK);
    ASSERT_EQ(size, 1);
    // Scan 3 has no flags in the description, and its single point reads flag 0.
    EXPECT_EQ(f3.values(size), std::vector<unsigned char>{0});

    // Wavelengths of a photodiode-array function read as scans too.
    Out<float> wavelengths, absorbances;
    // Function 3 is DAD, so its masses slot holds wavelengths and its intensities slot holds
    // absorbances.
    ASSERT_EQ(readScan(reader_, 3, 0, &wavelengths, &absorbances, &size), MASSLYNX_OK);
    EXPECT_EQ(wavelengths.values(size), (std::vector<float>{200.0f, 210.0f}));
    EXPECT_EQ(absorbances.values(size), (std::vector<float>{0.5f, 0.25f}));
}

TEST_F(MassLynxStoreRead, ScanItemsCodesNamesAndValues)
{
    Parameters items;
    ASSERT_EQ(getScanItemsInFunction(reader_, 0, items), MASSLYNX_OK);
    Out<int> keys;
    int size = 0;
    ASSERT_EQ(getParameterKeys(items, &keys, &size), MASSLYNX_OK);
    // The keys are the union of the function's items (462, 481), its scan_items (500) and the
    // items scan 0 sets (477), returned in ascending order.
    EXPECT_EQ(keys.values(size), (std::vector<int>{462, 477, 481, 500}));

    const int codes[] = {462, 477, 481, 500, 999};
    Text names;
    char delimiter = 0;
    // Five codes give five fields joined by four delimiters. 462 takes the name from the
    // description. 477 and 481 have names not given in the description. The explicitly null 500
    // and the unknown 999 give empty fields, hence the trailing ";;".
    ASSERT_EQ(getScanItemNames(reader_, codes, 5, &names, &delimiter), MASSLYNX_OK);
    EXPECT_EQ(delimiter, ';');
    EXPECT_EQ(names.str(), "Collision energy (eV);Set mass;SONAR enabled;;");

    // Scan 0 overrides two items; scan 1 has the function's values (none for 477 and 500).
    Text first;
    ASSERT_EQ(getScanItems(reader_, 0, 0, codes, 4, &first, &delimiter), MASSLYNX_OK);
    // Scan 0 overrides 462 with the string "6.5" and sets 477 to 500.25. The true value of 481
    // reads as 1, and 500 has no value, leaving the final field empty.
    EXPECT_EQ(first.str(), "6.5;500.25;1;");
    Text second;
    ASSERT_EQ(getScanItems(reader_, 0, 1, codes, 4, &second, &delimiter), MASSLYNX_OK);
    // Scan 1 falls back to the function's 4 for 462. 477 and 500 stay empty.
    EXPECT_EQ(second.str(), "4;;1;");
    // One item: one value and no delimiter.
    Text single;
    // codes + 1 with a count of 1 asks for 477 alone.
    ASSERT_EQ(getScanItems(reader_, 0, 0, codes + 1, 1, &single, &delimiter), MASSLYNX_OK);
    EXPECT_EQ(single.str(), "500.25");

    Parameters none;
    // Function 1 declares no items and its scan sets none, so there are zero keys.
    ASSERT_EQ(getScanItemsInFunction(reader_, 1, none), MASSLYNX_OK);
    Out<int> noKeys;
    ASSERT_EQ(getParameterKeys(none, &noKeys, &size), MASSLYNX_OK);
    EXPECT_EQ(size, 0);
}

TEST_F(MassLynxStoreRead, DriftBinsScansAndMassScales)
{
    int bins = -1;
    // Function 4 has three drift times and so three bins. Function 0 has no drift data and gives
    // 0, not an error.
    ASSERT_EQ(getDriftScanCount(reader_, 4, &bins), MASSLYNX_OK);
    EXPECT_EQ(bins, 3);
    ASSERT_EQ(getDriftScanCount(reader_, 0, &bins), MASSLYNX_OK);
    EXPECT_EQ(bins, 0);
    float time = 0;
    ASSERT_EQ(getDriftTime(reader_, 4, 1, &time), MASSLYNX_OK);
    EXPECT_EQ(time, 1.25f);

    Out<int> indices;
    Out<float> intensities;
    Out<unsigned char> flags;
    int size = -1;
    // Drift scan 0, bin 0 returns exactly the indices, intensities and flags written for it.
    ASSERT_EQ(readDriftScanFlagsIndex(reader_, 4, 0, 0, &indices, &intensities, &flags, &size), MASSLYNX_OK);
    ASSERT_EQ(size, 2);
    EXPECT_EQ(indices.values(size), (std::vector<int>{10, 12}));
    EXPECT_EQ(intensities.values(size), (std::vector<float>{5.0f, 6.0f}));
    EXPECT_EQ(flags.values(size), (std::vector<unsigned char>{0, 2}));

    // A bin stored empty and a bin not stored both read as no points.
    for (int bin : {1, 2}) {
        Out<int> i;
        Out<float> v;
        Out<unsigned char> f;
        ASSERT_EQ(readDriftScanFlagsIndex(reader_, 4, 0, bin, &i, &v, &f, &size), MASSLYNX_OK);
        EXPECT_EQ(size, 0) << bin;
    }

    // A bin stored with its indices alone hands out no intensities (and flags of 0) for its points.
    Out<int> onlyIndices;
    Out<float> noIntensities;
    Out<unsigned char> zeroFlags;
    // Scan 1's bin 2 was written with indices only.
    ASSERT_EQ(readDriftScanFlagsIndex(reader_, 4, 1, 2, &onlyIndices, &noIntensities, &zeroFlags, &size), MASSLYNX_OK);
    ASSERT_EQ(size, 2);
    EXPECT_EQ(onlyIndices.values(size), (std::vector<int>{11, 12}));
    EXPECT_EQ(noIntensities.pointer, nullptr);
    EXPECT_EQ(zeroFlags.values(size), (std::vector<unsigned char>{0, 0}));

    Out<float> scale;
    int offset = -1;
    // Only drift scan 0 was written with a scale; it has four entries and an offset of 10.
    ASSERT_EQ(getDriftMassScale(reader_, 4, 0, &scale, &size, &offset), MASSLYNX_OK);
    EXPECT_EQ(scale.values(size), (std::vector<float>{100.0f, 150.0f, 200.0f, 250.0f}));
    EXPECT_EQ(offset, 10);

    Out<float> missing;
    // Scan 1 has no scale, so the result is MASSLYNX_NO_DATA rather than an empty array.
    EXPECT_EQ(getDriftMassScale(reader_, 4, 1, &missing, &size, &offset), MASSLYNX_NO_DATA);
    EXPECT_EQ(errorMessage(MASSLYNX_NO_DATA), "the acquisition holds no mass scale for scan 1 of function 4");
}

TEST_F(MassLynxStoreRead, CollisionalCrossSectionFollowsTheStoredCalibration)
{
    struct Case {
        float driftTime;
        float mz;
        int charge;
    };
    const Case cases[] = {
        {5.0f, 500.0f, 1}, {5.0f, 500.0f, 2}, {12.5f, 1250.5f, 3}, {0.0f, 500.0f, 1}, {5.0f, 500.0f, 0}};
    for (const Case& c : cases) {
        // The calibration of the description: A = 350, B = 0.6, EDC = 1.5, gas 28 Da.
        const double corrected = c.driftTime - 1.5 * std::sqrt(static_cast<double>(c.mz)) / 1000.0;
        const double ion = static_cast<double>(c.mz) * c.charge;
        // Drift time 0 makes the corrected time negative, and charge 0 makes μ zero. Both must
        // give 0 rather than NaN or infinity.
        const double expected = (c.charge <= 0 || corrected <= 0) ? 0.0
                                                                  : 350.0 * c.charge * std::pow(corrected, 0.6) /
                                                                        std::sqrt(ion * 28.0 / (ion + 28.0));
        float ccs = -1;
        ASSERT_EQ(getCollisionalCrossSection(reader_, c.driftTime, c.mz, c.charge, &ccs), MASSLYNX_OK);
        // FLOAT_EQ tolerates the few-ULP gap between this double computation, rounded to float,
        // and the library's result.
        EXPECT_FLOAT_EQ(ccs, static_cast<float>(expected)) << c.driftTime << " " << c.mz << " " << c.charge;
    }
    float plausible = 0;
    getCollisionalCrossSection(reader_, 5.0f, 500.0f, 1, &plausible);
    // A plausibility bound that does not depend on the formula copied above. The first case gives
    // about 177.8, which lies inside it.
    EXPECT_GT(plausible, 100.0f);
    EXPECT_LT(plausible, 1000.0f);
}

TEST(MassLynxStoreCcs, UncalibratedAcquisitionHasNoCrossSection)
{
    // A description with only a null ccs still builds a store that opens, but it has no
    // calibration.
    RawFixture fixture(R"({"ccs": null})");
    Reader reader;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_INFO_READER, reader.out()), MASSLYNX_OK);
    float ccs = 0;
    EXPECT_EQ(getCollisionalCrossSection(reader, 5.0f, 500.0f, 1, &ccs), MASSLYNX_NO_DATA);
    EXPECT_EQ(errorMessage(MASSLYNX_NO_DATA), "the acquisition holds no CCS calibration");
}

TEST_F(MassLynxStoreRead, MrmChromatogramsOneOrSeveralTransitions)
{
    Reader chromatograms;
    // The chromatogram reader is derived from the suite's info reader rather than opened from the
    // path.
    ASSERT_EQ(createRawReaderFromReader(reader_, MASSLYNX_CHROMATOGRAM_READER, chromatograms.out()), MASSLYNX_OK);
    const int pair[] = {1, 0};
    Out<float> times, intensities;
    int size = -1;
    ASSERT_EQ(readMRMChromatograms(chromatograms, 2, pair, 2, &times, &intensities, &size), MASSLYNX_OK);
    ASSERT_EQ(size, 3);
    // Results are concatenated in the requested order: transition 1's points first, then
    // transition 0's. size counts the points of one transition, so each array holds 2 * size
    // values.
    EXPECT_EQ(times.values(2 * size), (std::vector<float>{1.5f, 2.5f, 3.5f, 1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(intensities.values(2 * size), (std::vector<float>{7.0f, 8.0f, 9.0f, 4.0f, 5.0f, 6.0f}));

    const int uneven[] = {0, 2};
    Out<float> t2, i2;
    // Transition 0 has three points and transition 2 has one, so reading them together is refused.
    EXPECT_EQ(readMRMChromatograms(chromatograms, 2, uneven, 2, &t2, &i2, &size), MASSLYNX_INVALID_ARGUMENT);
    EXPECT_EQ(errorMessage(MASSLYNX_INVALID_ARGUMENT),
              "MRM transitions 0 and 2 of function 2 have different numbers of points; read them one at a time");
    const int absent[] = {3};
    Out<float> t3, i3;
    // Function 2 has three transitions, numbered 0 to 2.
    EXPECT_EQ(readMRMChromatograms(chromatograms, 2, absent, 1, &t3, &i3, &size), MASSLYNX_OUT_OF_RANGE);
    EXPECT_EQ(errorMessage(MASSLYNX_OUT_OF_RANGE),
              "MRM transition 3 of function 2 does not exist (it has 3 transitions)");
}

TEST_F(MassLynxStoreRead, AnalogChannels)
{
    Reader analog;
    // The analog reader is opened directly from the path, not derived from reader_.
    ASSERT_EQ(createRawReaderFromPath(fixture_->pathText().c_str(), MASSLYNX_ANALOG_READER, analog.out()), MASSLYNX_OK);
    int count = -1;
    ASSERT_EQ(getChannelCount(analog, &count), MASSLYNX_OK);
    ASSERT_EQ(count, 2);
    Text first, second;
    ASSERT_EQ(getChannelDesciption(analog, 0, &first), MASSLYNX_OK);
    EXPECT_EQ(first.str(), "RAD 1");
    ASSERT_EQ(getChannelDesciption(analog, 1, &second), MASSLYNX_OK);
    // A channel with a null description gives a null text, not an empty one.
    EXPECT_TRUE(second.isNull());

    Out<float> times, values;
    int size = -1;
    ASSERT_EQ(readChannel(analog, 0, &times, &values, &size), MASSLYNX_OK);
    EXPECT_EQ(times.values(size), (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(values.values(size), (std::vector<float>{3.5f, 4.5f}));
    Out<float> noTimes, noValues;
    // Channel 1 has neither times nor values, so it gives size 0 and null arrays.
    ASSERT_EQ(readChannel(analog, 1, &noTimes, &noValues, &size), MASSLYNX_OK);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(noTimes.pointer, nullptr);
    Text third;
    // Index 2 lies past the two channels.
    EXPECT_EQ(getChannelDesciption(analog, 2, &third), MASSLYNX_OUT_OF_RANGE);
}

TEST_F(MassLynxStoreRead, ReaderOpenedFromAnotherOutlivesIt)
{
    Reader scans;
    {
        // The source lives only in this block. The derived reader must still read function 1's
        // scan after the source is destroyed at the closing brace.
        Reader source;
        ASSERT_EQ(createRawReaderFromPath(fixture_->pathText().c_str(), MASSLYNX_SCAN_READER, source.out()),
                  MASSLYNX_OK);
        ASSERT_EQ(createRawReaderFromReader(source, MASSLYNX_SCAN_READER, scans.out()), MASSLYNX_OK);
    }
    Out<float> masses, intensities;
    int size = 0;
    ASSERT_EQ(readScan(scans, 1, 0, &masses, &intensities, &size), MASSLYNX_OK);
    EXPECT_EQ(masses.values(size), std::vector<float>{150.0f});
}

}  // namespace
