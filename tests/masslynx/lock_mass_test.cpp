// Lock-mass correction belongs to the acquisition: once corrected, every m/z read from it in this
// process is rescaled by lock mass / reference, through any reader, until the correction is removed.
#include "c_api.h"
#include "support/comma_locale.h"
#include "raw_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Function 0 holds m/z, function 1 wavelengths, function 2 a drift mass scale.
QString description(const QString& lockMass)
{
    // An empty argument adds no lock_mass key at all. Otherwise the record is spliced in after the
    // functions array with a leading comma, so the argument must be a complete JSON value.
    return QString(R"json({
  "functions": [
    {"type": "TOF MS", "scans": [{"rt": 1.0, "masses": [500.0, 1000.0], "intensities": [1, 2]}]},
    {"type": "DAD", "scans": [{"rt": 1.0, "masses": [200.0, 300.0], "intensities": [1, 2]}]},
    {"type": "TOF MS", "scans": [{"rt": 1.0}],
     "drift": {"times": [1.0], "scans": [{"scale": [100.0, 200.0], "bins": [{"bin": 0, "indices": [1], "intensities": [1]}]}]}}
  ]%1
})json")
        .arg(lockMass.isEmpty() ? QString() : ",\n  \"lock_mass\": " + lockMass);
}

// The correction factor is 556.2771 / 556.3 ≈ 0.9999588, so the stored 500 reads back as about
// 499.9794 once corrected.
const double lockMass = 556.2771;
const double reference = 556.3;

// size starts at 0, so a failed read reports no points and the caller's comparison fails too,
// instead of reading garbage.
std::vector<float> scanMasses(MassLynxReaderHandle reader, int function)
{
    Out<float> masses, intensities;
    int size = 0;
    EXPECT_EQ(readScan(reader, function, 0, &masses, &intensities, &size), MASSLYNX_OK);
    return masses.values(size);
}

std::vector<float> driftScale(MassLynxReaderHandle reader)
{
    Out<float> scale;
    int size = 0, offset = 0;
    EXPECT_EQ(getDriftMassScale(reader, 2, 0, &scale, &size, &offset), MASSLYNX_OK);
    return scale.values(size);
}

// The product is formed in double and then rounded to float. The tests compare the result with
// EXPECT_EQ, so the library's rescaled values must match to the last bit.
std::vector<float> scaled(std::vector<float> values, double factor)
{
    for (float& value : values)
        value = static_cast<float>(value * factor);
    return values;
}

// Holds one info reader and one lock-mass processor, set up in the order the API demands:
// processor created, reader attached, then parameters set. The misuse test below shows the errors
// that any other order produces.
class LockMassSession {
public:
    // The defaults equal the lockMass constant and a tolerance of 0.5, as text with six decimals.
    explicit LockMassSession(const RawFixture& fixture, const char* mass = "556.277100",
                             const char* tolerance = "0.500000")
    {
        EXPECT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_INFO_READER, info.out()), MASSLYNX_OK);
        EXPECT_EQ(createRawProcessor(MASSLYNX_LOCK_MASS_PROCESSOR, nullptr, nullptr, &processor.handle), MASSLYNX_OK);
        EXPECT_EQ(setRawReader(processor, info), MASSLYNX_OK);
        Parameters parameters;
        setParameterValue(parameters, MASSLYNX_LOCK_MASS, mass);
        setParameterValue(parameters, MASSLYNX_LOCK_MASS_TOLERANCE, tolerance);
        EXPECT_EQ(setLockMassParameters(processor, parameters), MASSLYNX_OK);
    }
    int can()
    {
        // Starting from -1 tells an answer never written apart from a real 0 or 1.
        int answer = -1;
        EXPECT_EQ(LMP_canLockMassCorrect(processor, &answer), MASSLYNX_OK);
        return answer;
    }
    int correct()
    {
        int result = -1;
        EXPECT_EQ(lockMassCorrect(processor, &result), MASSLYNX_OK);
        return result;
    }
    int corrected()
    {
        int answer = -1;
        EXPECT_EQ(LMP_isLockMassCorrected(processor, &answer), MASSLYNX_OK);
        return answer;
    }
    Reader info;
    Processor processor;
};

// Once corrected, masses change both for a reader opened before the correction and for one opened
// after, and the drift mass scale changes too. The DAD function keeps its wavelengths. Removal
// through a second processor restores what every existing reader sees.
TEST(MassLynxLockMass, CorrectionRescalesEveryReaderAndRemovalRestores)
{
    RawFixture fixture(description(R"({"reference": 556.3})"));
    Reader before;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_SCAN_READER, before.out()), MASSLYNX_OK);
    const std::vector<float> stored = scanMasses(before, 0);
    ASSERT_EQ(stored, (std::vector<float>{500.0f, 1000.0f}));

    LockMassSession session(fixture);
    EXPECT_EQ(session.corrected(), 0);
    EXPECT_EQ(session.can(), 1);
    EXPECT_EQ(session.correct(), 1);
    EXPECT_EQ(session.corrected(), 1);

    const double factor = lockMass / reference;
    Reader after;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_SCAN_READER, after.out()), MASSLYNX_OK);
    EXPECT_EQ(scanMasses(before, 0), scaled(stored, factor)) << "a reader opened before the correction";
    EXPECT_EQ(scanMasses(after, 0), scaled(stored, factor)) << "a reader opened after the correction";
    EXPECT_EQ(driftScale(after), scaled({100.0f, 200.0f}, factor));
    EXPECT_EQ(scanMasses(after, 1), (std::vector<float>{200.0f, 300.0f})) << "wavelengths are no m/z";
    // Guards against a factor that rounds to 1 in float. 500 × 0.9999588 is about 499.9794, which
    // differs from 500.
    EXPECT_NE(scanMasses(after, 0), stored);

    // A second processor on the same acquisition sees the correction, and can remove it.
    LockMassSession other(fixture);
    EXPECT_EQ(other.corrected(), 1);
    ASSERT_EQ(removeLockMassCorrection(other.processor), MASSLYNX_OK);
    EXPECT_EQ(session.corrected(), 0);
    EXPECT_EQ(scanMasses(before, 0), stored);
    EXPECT_EQ(driftScale(after), (std::vector<float>{100.0f, 200.0f}));
}

// The first correction uses 556.2771. The second uses 556.3, which equals the reference, so its
// factor is 1. A compounded correction would leave about 499.9794; starting over from the
// uncorrected data gives back 500.
TEST(MassLynxLockMass, CorrectingAgainStartsFromTheUncorrectedData)
{
    RawFixture fixture(description(R"({"reference": 556.3})"));
    LockMassSession first(fixture);
    ASSERT_EQ(first.correct(), 1);
    LockMassSession second(fixture, "556.300000", "0.500000");
    ASSERT_EQ(second.correct(), 1);
    // lock mass = reference: the second correction replaces the first instead of compounding it.
    EXPECT_EQ(scanMasses(second.info, 0), (std::vector<float>{500.0f, 1000.0f}));
}

// Worked cases: 556.2771 lies 0.0229 from the reference 556.3, inside 0.5, so it can correct.
// 554.2615 lies about 2.04 away, outside 0.5. A tolerance of 0.01 is smaller than 0.0229. An exact
// match with tolerance 0 still corrects, so the bound includes equality.
TEST(MassLynxLockMass, ReferenceOutsideTheToleranceCannotBeCorrected)
{
    struct Case {
        const char* lockMassText;
        const char* tolerance;
        int expected;
    };
    const Case cases[] = {{"556.277100", "0.500000", 1},
                          {"554.261500", "0.500000", 0},  // negative-mode lock mass on positive data
                          {"556.277100", "0.010000", 0},
                          {"556.300000", "0.000000", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lockMassText + std::string(" ± ") + c.tolerance);
        RawFixture fixture(description(R"({"reference": 556.3})"));
        LockMassSession session(fixture, c.lockMassText, c.tolerance);
        EXPECT_EQ(session.can(), c.expected);
        EXPECT_EQ(session.correct(), c.expected);
        EXPECT_EQ(session.corrected(), c.expected);
        // A refused correction must leave the stored masses untouched.
        if (c.expected == 0) {
            EXPECT_EQ(scanMasses(session.info, 0), (std::vector<float>{500.0f, 1000.0f}));
        }
    }
}

TEST(MassLynxLockMass, AcquisitionWithoutLockMassDataCannotBeCorrected)
{
    // Two cases: the empty string gives a description with no lock_mass record at all, and the
    // second gives a record that says correction is impossible.
    for (const QString& record : {QString(), QString(R"({"can_correct": false, "reference": 556.3})")}) {
        RawFixture fixture(description(record));
        LockMassSession session(fixture);
        EXPECT_EQ(session.can(), 0);
        EXPECT_EQ(session.correct(), 0);
    }
}

// The data is stored already corrected with 556.2771, so masses read back as stored. Removing
// divides by the factor: 500 × 556.3 / 556.2771 ≈ 500.0206. Recorrecting with 556.3 has factor 1,
// so it gives the uncorrected values back.
TEST(MassLynxLockMass, DataStoredCorrectedCanBeUncorrectedAndRecorrected)
{
    RawFixture fixture(description(R"({"reference": 556.3, "corrected": true, "applied_lock_mass": 556.2771})"));
    LockMassSession session(fixture, "556.300000", "0.500000");
    EXPECT_EQ(session.corrected(), 1);
    EXPECT_EQ(scanMasses(session.info, 0), (std::vector<float>{500.0f, 1000.0f}));

    ASSERT_EQ(removeLockMassCorrection(session.processor), MASSLYNX_OK);
    EXPECT_EQ(session.corrected(), 0);
    const std::vector<float> uncorrected = scanMasses(session.info, 0);
    ASSERT_EQ(uncorrected.size(), 2u);
    EXPECT_FLOAT_EQ(uncorrected[0], static_cast<float>(500.0 * reference / lockMass));
    EXPECT_FLOAT_EQ(uncorrected[1], static_cast<float>(1000.0 * reference / lockMass));

    // Lock mass equal to the reference: the corrected data is the uncorrected data.
    ASSERT_EQ(session.correct(), 1);
    const std::vector<float> recorrected = scanMasses(session.info, 0);
    ASSERT_EQ(recorrected.size(), 2u);
    EXPECT_FLOAT_EQ(recorrected[0], uncorrected[0]);
}

// a.raw and b.raw are built from the same description, so only the path tells them apart.
// Correcting one must not touch the other, and rebuilding at the same path starts over
// uncorrected.
TEST(MassLynxLockMass, StateBelongsToOneAcquisition)
{
    RawFixture corrected(description(R"({"reference": 556.3})"), "a.raw");
    RawFixture untouched(description(R"({"reference": 556.3})"), "b.raw");
    LockMassSession session(corrected);
    ASSERT_EQ(session.correct(), 1);
    LockMassSession neighbour(untouched);
    EXPECT_EQ(neighbour.corrected(), 0);
    EXPECT_EQ(scanMasses(neighbour.info, 0), (std::vector<float>{500.0f, 1000.0f}));

    // A store written anew at the same path is a new acquisition: it starts uncorrected.
    ASSERT_EQ(RawFixture::build(description(R"({"reference": 556.3})"), corrected.path()).status, 0);
    LockMassSession rebuilt(corrected);
    EXPECT_EQ(rebuilt.corrected(), 0);
    EXPECT_EQ(scanMasses(rebuilt.info, 0), (std::vector<float>{500.0f, 1000.0f}));
}

TEST(MassLynxLockMass, MisuseIsReportedWithItsReason)
{
    RawFixture fixture(description(R"({"reference": 556.3})"));
    Reader info;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_INFO_READER, info.out()), MASSLYNX_OK);
    Processor processor;
    ASSERT_EQ(createRawProcessor(MASSLYNX_LOCK_MASS_PROCESSOR, nullptr, nullptr, &processor.handle), MASSLYNX_OK);
    int answer = 0;

    // processorMessage returns the text for the last error of the given code, and each text names
    // the call that is missing.
    EXPECT_EQ(LMP_canLockMassCorrect(processor, &answer), MASSLYNX_NOT_ATTACHED);
    EXPECT_EQ(processorMessage(processor, MASSLYNX_NOT_ATTACHED),
              "the lock-mass processor has no raw reader attached (call setRawReader first)");
    ASSERT_EQ(setRawReader(processor, info), MASSLYNX_OK);
    EXPECT_EQ(lockMassCorrect(processor, &answer), MASSLYNX_BAD_PARAMETERS);
    EXPECT_EQ(processorMessage(processor, MASSLYNX_BAD_PARAMETERS),
              "the lock-mass parameters are not set (call setLockMassParameters first)");

    struct Case {
        const char* mass;
        const char* tolerance;
        const char* message;
    };
    // The first two cases each leave out one parameter. The last two give text that is not a
    // non-negative number: trailing characters, or a negative value. The rejected text is quoted
    // back in the message.
    const Case cases[] = {
        {"556.277100", nullptr, "lock-mass parameter 1001 (tolerance) is not set"},
        {nullptr, "0.5", "lock-mass parameter 1000 (lock mass) is not set"},
        {"556.2771x", "0.5", "lock-mass parameter 1000 (lock mass) is not a non-negative number: '556.2771x'"},
        {"556.2771", "-1", "lock-mass parameter 1001 (tolerance) is not a non-negative number: '-1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Parameters parameters;
        if (c.mass)
            setParameterValue(parameters, MASSLYNX_LOCK_MASS, c.mass);
        if (c.tolerance)
            setParameterValue(parameters, MASSLYNX_LOCK_MASS_TOLERANCE, c.tolerance);
        EXPECT_EQ(setLockMassParameters(processor, parameters), MASSLYNX_BAD_PARAMETERS);
        EXPECT_EQ(processorMessage(processor, MASSLYNX_BAD_PARAMETERS), c.message);
    }
}

// With tolerance 0.5, a lock mass misread as 556 would still be only 0.3 from the reference, so
// can() stays 1 either way. It is the rescaled masses checked below that tell the two readings
// apart.
TEST(MassLynxLockMass, ParametersAreReadTheSameInEveryLocale)
{
    CommaLocale locale;
    if (!locale.active)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    RawFixture fixture(description(R"({"reference": 556.3})"));
    LockMassSession session(fixture, "556.277100", "0.500000");
    EXPECT_EQ(session.can(), 1) << "the lock mass 556.277100 must not be read as 556";
    EXPECT_EQ(session.correct(), 1);
    EXPECT_EQ(scanMasses(session.info, 0), scaled({500.0f, 1000.0f}, lockMass / reference));
    // A comma is no decimal separator in a parameter text, whatever the locale says.
    Parameters parameters;
    // Even while the comma locale is active, the comma spelling is refused rather than read as a
    // decimal point.
    setParameterValue(parameters, MASSLYNX_LOCK_MASS, "556,277100");
    setParameterValue(parameters, MASSLYNX_LOCK_MASS_TOLERANCE, "0.500000");
    EXPECT_EQ(setLockMassParameters(session.processor, parameters), MASSLYNX_BAD_PARAMETERS);
}

TEST(MassLynxLockMass, CorrectionReportsProgressToTheCallback)
{
    RawFixture fixture(description(R"({"reference": 556.3})"));
    Reader info;
    ASSERT_EQ(createRawReaderFromPath(fixture.pathText().c_str(), MASSLYNX_INFO_READER, info.out()), MASSLYNX_OK);
    std::vector<float> reported;
    Processor processor;
    // The lambda captures nothing, so it converts to a plain function pointer. The context pointer
    // carries the vector the reports are collected into.
    auto callback = [](void* context, float percent) { static_cast<std::vector<float>*>(context)->push_back(percent); };
    ASSERT_EQ(createRawProcessor(MASSLYNX_LOCK_MASS_PROCESSOR, callback, &reported, &processor.handle), MASSLYNX_OK);
    ASSERT_EQ(setRawReader(processor, info), MASSLYNX_OK);
    Parameters parameters;
    setParameterValue(parameters, MASSLYNX_LOCK_MASS, "556.277100");
    setParameterValue(parameters, MASSLYNX_LOCK_MASS_TOLERANCE, "0.500000");
    ASSERT_EQ(setLockMassParameters(processor, parameters), MASSLYNX_OK);
    int result = 0;
    ASSERT_EQ(lockMassCorrect(processor, &result), MASSLYNX_OK);
    // For this acquisition exactly two reports are expected, 0 and 100, in that order.
    EXPECT_EQ(reported, (std::vector<float>{0.0f, 100.0f}));
}

}  // namespace
