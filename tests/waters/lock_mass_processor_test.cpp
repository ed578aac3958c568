// The lock-mass processor through the access layer, in the orders the Waters readers call it.
#include "support/comma_locale.h"
#include "masslynx/raw_fixture.h"
#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/masslynx_lock_mass_processor.h"
#include "readers/waters/masslynx_raw_info.h"

#include <gtest/gtest.h>

using namespace orvo;

namespace {

// The fixture's lock_mass reference of 556.3 is where the measured lock-mass peak sits, so
// correcting to a lock mass of 556.2771 scales every m/z by 556.2771 / 556.3, about 0.999959:
// 1000.0 becomes about 999.959.
const char* description = R"json({
  "functions": [
    {"type": "TOF MS", "scans": [{"rt": 1.0, "masses": [556.3, 1000.0], "intensities": [1, 2]}]},
    {"type": "TOF MS", "scans": [{"rt": 1.0}],
     "drift": {"times": [1.0], "scans": [{"scale": [100.0, 200.0]}]}}
  ],
  "lock_mass": {"reference": 556.3}
})json";

// Reads scan 0 of function 0 through a new reader each time and drops the intensities and flags,
// so the result shows the m/z that the acquisition holds at the moment of the call.
std::vector<float> masses(MassLynxRawInfo& info)
{
    Extended::MassLynxRawScanReader reader(info);
    std::vector<float> m, i;
    std::vector<unsigned char> flags;
    reader.readScanFlags(0, 0, m, i, flags);
    return m;
}

TEST(LockMassProcessor, RawReaderSequenceCorrectsWhatIsReadAfterwards)
{
    RawFixture fixture(description);
    // Step order of the raw reader: scan and info readers on the path, processor attached twice.
    MassLynxRawScanReader scanReader(fixture.pathText());
    MassLynxRawInfo info(fixture.pathText());
    {
        MassLynxLockMassProcessor processor;
        processor.setRawReader(info);
        MassLynxParameters parameters;
        // lockMassParameterText gives the "%f" text, so 556.2771 is stored as "556.277100".
        parameters.set(static_cast<int>(MassLynxLockMassParameter::LockMass), lockMassParameterText(556.2771));
        parameters.set(static_cast<int>(MassLynxLockMassParameter::Tolerance), lockMassParameterText(0.5));
        // The LockMass parameter is key 1000, the key that the later tests write directly.
        EXPECT_EQ(parameters.get(1000), "556.277100");
        processor.setLockMassParameters(parameters);
        processor.setRawReader(info);
        // 556.3 lies 0.0229 from 556.2771, inside the tolerance of 0.5.
        ASSERT_TRUE(processor.canLockMassCorrect());
        EXPECT_TRUE(processor.lockMassCorrect());
    }
    // The processor is gone; the correction stays with the acquisition.
    const double factor = 556.2771 / 556.3;
    // Each expected value is the float m/z times the double factor, rounded back to float, as the
    // correction yields it.
    EXPECT_EQ(masses(info),
              (std::vector<float>{static_cast<float>(556.3f * factor), static_cast<float>(1000.0f * factor)}));
    std::vector<float> m, i;
    // This reader was opened before the correction and still reads the corrected m/z, so the
    // correction is not held by the processor or by one reader.
    scanReader.readScan(0, 0, m, i);
    EXPECT_EQ(m, masses(info));
    // The tolerance is 1 ppm of the lock mass, about 0.00056.
    EXPECT_NEAR(m[0], 556.2771, 556.2771 * 1e-6) << "the lock-mass peak lands on the lock mass";
}

TEST(LockMassProcessor, IonMobilitySequenceRemovesAnEarlierCorrectionFirst)
{
    RawFixture fixture(description);
    MassLynxRawInfo info(fixture.pathText());
    // The copy and the drift reader on it see the correction made through the original, as the
    // check after the next processor attaches shows.
    MassLynxRawInfo second(info);
    Extended::MassLynxRawScanReader drift(second);

    MassLynxLockMassProcessor earlier;
    earlier.setRawReader(info);
    MassLynxParameters parameters;
    // Keys 1000 and 1001 are the lock mass and the tolerance, written as the "%f" texts that
    // lockMassParameterText would give.
    parameters.set(1000, "556.000000");
    parameters.set(1001, "0.500000");
    earlier.setLockMassParameters(parameters);
    ASSERT_TRUE(earlier.lockMassCorrect());

    MassLynxLockMassProcessor processor;
    processor.setRawReader(second);
    // A new processor on the copy reports the earlier processor's correction to 556.0.
    ASSERT_TRUE(processor.isLockMassCorrected());
    processor.removeLockMassCorrection();
    EXPECT_FALSE(processor.isLockMassCorrected());
    std::vector<float> scale;
    int offset = 0;
    drift.getDriftMassScale(1, 0, scale, offset);
    // 100 and 200 are the drift m/z scale of function 1 in the fixture.
    EXPECT_EQ(scale, (std::vector<float>{100.0f, 200.0f})) << "removal restores the stored m/z";

    MassLynxParameters own;
    own.set(1000, "556.277100");
    own.set(1001, "0.500000");
    processor.setLockMassParameters(own);
    ASSERT_TRUE(processor.canLockMassCorrect());
    ASSERT_TRUE(processor.lockMassCorrect());
    drift.getDriftMassScale(1, 0, scale, offset);
    const double factor = 556.2771 / 556.3;
    // The scale is the stored one times 556.2771 / 556.3, with no trace of the earlier correction
    // to 556.0.
    EXPECT_EQ(scale, (std::vector<float>{static_cast<float>(100.0f * factor), static_cast<float>(200.0f * factor)}));
}

TEST(LockMassProcessor, KeepsACopyOfItsParameters)
{
    RawFixture fixture(description);
    MassLynxRawInfo info(fixture.pathText());
    MassLynxLockMassProcessor processor;
    processor.setRawReader(info);
    {
        MassLynxParameters parameters;
        parameters.set(1000, "556.277100");
        parameters.set(1001, "0.010000");
        processor.setLockMassParameters(parameters);
    }
    // The parameters were destroyed when the block closed, so these reads come from the
    // processor's own copy; keys come back in ascending order.
    EXPECT_EQ(processor.getParameters().getKeys(), (std::vector<int>{1000, 1001}));
    EXPECT_EQ(processor.getParameters().get(1001), "0.010000");
    // A key that was never set reads as an empty text.
    EXPECT_EQ(processor.getParameters().get(1002), "");
    // 556.3 is 0.0229 away from the lock mass: outside a tolerance of 0.01.
    EXPECT_FALSE(processor.canLockMassCorrect());
    // The failed correction leaves the masses as stored, as the next check shows.
    EXPECT_FALSE(processor.lockMassCorrect());
    EXPECT_EQ(masses(info), (std::vector<float>{556.3f, 1000.0f}));
}

// Counts what the library reports through the processor's progress slot.
class ObservedLockMassProcessor : public MassLynxLockMassProcessor {
public:
    // Percents in the order in which the library reported them.
    std::vector<float> reported;

protected:
    void progress(float percent) override { reported.push_back(percent); }
};

TEST(LockMassProcessor, LibraryProgressReachesTheProgressSlot)
{
    RawFixture fixture(description);
    MassLynxRawInfo info(fixture.pathText());
    ObservedLockMassProcessor processor;
    processor.setRawReader(info);
    MassLynxParameters parameters;
    parameters.set(1000, "556.277100");
    parameters.set(1001, "0.500000");
    processor.setLockMassParameters(parameters);
    processor.lockMassCorrect();
    // For this one-scan fixture, the library reports exactly a start of 0 and an end of 100.
    EXPECT_EQ(processor.reported, (std::vector<float>{0.0f, 100.0f}));
}

TEST(LockMassProcessor, ParameterTextsAreSinglePrecisionInPercentFForm)
{
    struct Case {
        double value;
        const char* text;
    };
    // Each value is rounded to float before it is formatted, so 554.262022 prints as the nearest
    // float, 554.262024.
    const Case cases[] = {
        {556.2771, "556.277100"},    // the default lock mass
        {554.262022, "554.262024"},  // rounded to single precision first
        {0.5, "0.500000"},          {0.0, "0.000000"}, {1e10, "10000000000.000000"},
        {-0.25, "-0.250000"},       {1e300, "inf"},  // beyond the float range, as "%f" writes an infinity
    };
    for (const Case& c : cases)
        EXPECT_EQ(lockMassParameterText(c.value), c.text) << c.value;

    CommaLocale locale;
    // If the decimal-comma locale cannot be set on this host, the locale check is skipped rather
    // than failed.
    if (!locale.active)
        return;
    EXPECT_EQ(lockMassParameterText(556.2771), "556.277100") << "the text keeps its '.' in a decimal-comma locale";
}

}  // namespace
