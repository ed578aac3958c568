// The calibration converters: inverse and forward agree for every model, calibration rows that cannot
// describe a conversion are refused with a text naming the source and the value, and the fallback
// models put the acquisition ranges on the ends of the scale. (Agreement with the vendor's values is
// checked on real acquisitions in real_data_test.cpp.)
#include "platform/timsdata/scan_to_inverse_mobility_converter.h"
#include "platform/timsdata/tdf_error.h"
#include "platform/timsdata/tof_to_mz_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace timsdata;

namespace {

// A model-1 m/z calibration row with C3 at 0; the first test copies it and sets C3 to 1e-4 to get
// the cubic case. t1 and t2 are the reference temperatures the tests move the frame temperatures
// away from. The drift test relies on dC1 = 27 as the ppm shift per degree of t1.
MzCalibration modelOne()
{
    MzCalibration calibration;
    calibration.id = 1;
    calibration.modelType = 1;
    calibration.digitizerTimebase = 0.2;
    calibration.digitizerDelay = 24833.0;
    calibration.t1 = 25.727448;
    calibration.t2 = 28.353124;
    calibration.dC1 = 27.0;
    calibration.c = {320.480481, 157992.031315, 0.002115, 0.0, -0.068565};
    return calibration;
}

// A model-2 row with fifteen C values. The refusing test breaks C1, C7 and C9 of it. Its expected
// texts read C7 as a count of 0 to 7 correction terms, and the 7 here is the top of that range.
MzCalibration modelTwo()
{
    MzCalibration calibration;
    calibration.id = 1;
    calibration.modelType = 2;
    calibration.digitizerTimebase = 0.2;
    calibration.digitizerDelay = 18290.0;
    calibration.t1 = 25.35;
    calibration.t2 = 25.81;
    calibration.dC1 = 20.0;
    calibration.c = {319.75,      154829.6,    -0.00104,     319.75,      -0.00104,    225.95,      1519.7,      7,
                     -0.00436832, 0.000121771, -7.73084e-07, 1.96676e-09, -2.3445e-12, 1.31013e-15, -2.77044e-19};
    return calibration;
}

// A mobility row of model type 2. The refusing test's texts read C1 (926 here) as the scan span of
// the voltage ramp and C2, C3 as the ramp's ends. So C1 must be nonzero and C2 must differ from
// C3.
TimsCalibration mobilityModel()
{
    TimsCalibration calibration;
    calibration.id = 1;
    calibration.modelType = 2;
    calibration.c = {1, 926, 217.232, 74.7132, 33.0, 1, 0.0209325, 131.223, 13.04, 2581.28};
    return calibration;
}

// Runs `build` and returns the TdfError text it throws. Any other exception leaves the test. A
// build that throws nothing gives "(no error)", which contains none of the expected texts, so the
// check that follows fails with that text shown.
std::string errorOf(const std::function<void()>& build)
{
    try {
        build();
    } catch (const TdfError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(TofToMzConverter, InverseAndForwardAgreeForEveryModel)
{
    MzCalibration cubic = modelOne();
    cubic.c[3] = 1e-4;  // a cubic term: solved by Newton steps
    const struct {
        const char* name;
        MzCalibration calibration;
    } models[] = {{"model 1", modelOne()}, {"model 1 with C3", cubic}, {"model 2", modelTwo()}};
    for (const auto& model : models) {
        // Frame temperatures away from the calibration's, so that the temperature correction takes part.
        const TofToMzConverter converter = TofToMzConverter::fromCalibration(
            model.calibration, model.calibration.t1 + 0.05, model.calibration.t2 - 0.3, "test");
        // The tolerance is relative: mz * 1e-12 is 1e-9 at m/z 1000. tofIndex must also give a
        // positive index for every value.
        for (double mz : {99.4, 231.8, 541.2, 1000.0, 1481.1, 1690.0}) {
            const double index = converter.tofIndex(mz);
            EXPECT_GT(index, 0.0) << model.name << " m/z " << mz;
            EXPECT_NEAR(converter.mz(index), mz, mz * 1e-12) << model.name << " m/z " << mz;
        }
        // m/z grows with the index.
        EXPECT_LT(converter.mz(100000.0), converter.mz(100001.0)) << model.name;
    }
}

TEST(TofToMzConverter, TemperatureDriftMovesTheScale)
{
    const MzCalibration calibration = modelOne();
    const TofToMzConverter atReference =
        TofToMzConverter::fromCalibration(calibration, calibration.t1, calibration.t2, "test");
    const TofToMzConverter warmer =
        TofToMzConverter::fromCalibration(calibration, calibration.t1 + 1.0, calibration.t2, "test");
    const double index = atReference.tofIndex(500.0);
    // 27 ppm per degree on C1: the m/z moves by about that much.
    const double ppm = (warmer.mz(index) - 500.0) / 500.0 * 1e6;
    EXPECT_NEAR(std::fabs(ppm), 27.0, 1.0);
}

TEST(TofToMzConverter, FallbackSpansTheAcquisitionRange)
{
    // The range 100 to 1700 spans 400000 samples: index 0 gives 100 exactly and index 400000 gives
    // 1700 exactly. An inner index such as 123456 must survive mz then tofIndex within 1e-6.
    const TofToMzConverter converter = TofToMzConverter::fromAcquisitionRange(100.0, 1700.0, 400000.0, "test");
    EXPECT_DOUBLE_EQ(converter.mz(0.0), 100.0);
    EXPECT_DOUBLE_EQ(converter.mz(400000.0), 1700.0);
    EXPECT_NEAR(converter.tofIndex(converter.mz(123456.0)), 123456.0, 1e-6);
}

TEST(TofToMzConverter, RefusesRowsThatCannotConvert)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::function<void(MzCalibration&)> breakRow;
        const char* expected;
    } cases[] = {
        {[](MzCalibration& c) { c.modelType = 3; }, "'acq' MzCalibration 1: unsupported m/z calibration model type 3"},
        {[](MzCalibration& c) { c.digitizerTimebase = 0.0; }, "DigitizerTimebase must be positive, found 0"},
        {[](MzCalibration& c) { c.c[1] = -5.0; }, "C1 corrected for the frame's temperatures must be positive"},
        {[](MzCalibration& c) { c.c[7] = 8; }, "C7 must count 0 to 7 correction terms, found 8"},
        {[](MzCalibration& c) { c.c[7] = 2.5; }, "C7 must count 0 to 7 correction terms, found 2.5"},
        {[nan](MzCalibration& c) { c.c[9] = nan; }, "C9 is not a finite number"},
        {[nan](MzCalibration& c) { c.digitizerDelay = nan; }, "DigitizerDelay is not a finite number"},
    };
    for (const auto& testCase : cases) {
        MzCalibration calibration = modelTwo();
        testCase.breakRow(calibration);
        const std::string error =
            errorOf([&] { TofToMzConverter::fromCalibration(calibration, 25.0, 25.0, "'acq' MzCalibration 1"); });
        EXPECT_NE(error.find(testCase.expected), std::string::npos) << error;
        // rfind with position 0 only matches at the start, so this is a prefix check on the label.
        EXPECT_EQ(error.rfind("'acq' MzCalibration 1", 0), 0u) << error;
    }
    // A reversed m/z range is refused as empty, and a zero sample count is refused on its own. The
    // label here is only "'acq'", so only the phrase is checked.
    EXPECT_NE(errorOf([] {
                  TofToMzConverter::fromAcquisitionRange(1700.0, 100.0, 1000.0, "'acq'");
              }).find("the m/z acquisition range [1700, 100] is empty"),
              std::string::npos);
    EXPECT_NE(errorOf([] {
                  TofToMzConverter::fromAcquisitionRange(100.0, 1700.0, 0.0, "'acq'");
              }).find("DigitizerNumSamples must be positive, found 0"),
              std::string::npos);
}

TEST(ScanToInverseMobilityConverter, InverseAndForwardAgree)
{
    const ScanToInverseMobilityConverter converter =
        ScanToInverseMobilityConverter::fromCalibration(mobilityModel(), "test");
    for (double scan : {0.0, 1.0, 33.5, 463.0, 926.0}) {
        const double k0 = converter.oneOverK0(scan);
        EXPECT_GT(k0, 0.5);
        EXPECT_LT(k0, 1.7);
        EXPECT_NEAR(converter.scanNumber(k0), scan, 1e-9);
    }
    // Higher scans carry lower 1/K0.
    EXPECT_GT(converter.oneOverK0(10.0), converter.oneOverK0(11.0));
}

TEST(ScanToInverseMobilityConverter, FallbackSpansTheAcquisitionRange)
{
    const ScanToInverseMobilityConverter converter =
        ScanToInverseMobilityConverter::fromAcquisitionRange(0.6, 1.6, 918.0, "test");
    EXPECT_DOUBLE_EQ(converter.oneOverK0(0.0), 1.6);
    EXPECT_DOUBLE_EQ(converter.oneOverK0(918.0), 0.6);
    EXPECT_DOUBLE_EQ(converter.oneOverK0(459.0), 1.1);
}

TEST(ScanToInverseMobilityConverter, RefusesRowsThatCannotConvert)
{
    const struct {
        std::function<void(TimsCalibration&)> breakRow;
        const char* expected;
    } cases[] = {
        {[](TimsCalibration& c) { c.modelType = 1; }, "unsupported mobility calibration model type 1"},
        {[](TimsCalibration& c) { c.c[1] = 0.0; }, "C1 (the scan span of the voltage ramp) must not be 0"},
        {[](TimsCalibration& c) { c.c[3] = c.c[2]; }, "C2 and C3 (the ends of the voltage ramp) must differ"},
        {[](TimsCalibration& c) { c.c[6] = std::numeric_limits<double>::infinity(); }, "C6 is not a finite number"},
    };
    for (const auto& testCase : cases) {
        TimsCalibration calibration = mobilityModel();
        testCase.breakRow(calibration);
        const std::string error =
            errorOf([&] { ScanToInverseMobilityConverter::fromCalibration(calibration, "'acq' TimsCalibration 1"); });
        EXPECT_NE(error.find(testCase.expected), std::string::npos) << error;
        EXPECT_EQ(error.rfind("'acq' TimsCalibration 1: ", 0), 0u) << error;
    }
    // A zero scan count is refused with a text naming NumScans 0.
    EXPECT_NE(errorOf([] {
                  ScanToInverseMobilityConverter::fromAcquisitionRange(0.6, 1.6, 0.0, "'acq'");
              }).find("NumScans 0"),
              std::string::npos);
}
