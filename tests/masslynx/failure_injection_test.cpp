// A store can make any operation fail with a chosen code and message, narrowed to the reader kind,
// function (or channel), scan (or transition, or range index) and drift bin of the call.
#include "c_api.h"
#include "raw_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Function indexes are 0 = TOF MS with item 462 and two scans, 1 = TOFD, 2 = MRM with two
// transitions and 3 = drift data with two bins. There are two analog channels. Each failure has
// its own code from 101 to 133, so a returned code shows which entry fired, and its optional
// fields narrow the calls it hits.
const char* description = R"json({
  "functions": [
    {"type": "TOF MS", "items": {"462": 5}, "scans": [
       {"rt": 0.5, "masses": [100], "intensities": [1]},
       {"rt": 1.0, "masses": [200], "intensities": [2]}]},
    {"type": "TOFD", "mass_range": [50, 500], "scans": [{"rt": 1.5, "masses": [150], "intensities": [3]}]},
    {"type": "MRM", "mrm": [{"precursor": 500, "product": 200, "times": [1, 2], "intensities": [3, 4]},
                            {"precursor": 500, "product": 150, "times": [1, 2], "intensities": [5, 6]}]},
    {"type": "TOF MS", "mass_range": [100, 200], "scans": [{"rt": 2.0}],
     "drift": {"times": [0.5, 1.0], "scans": [{"scale": [100, 200], "bins": [{"bin": 0, "indices": [0], "intensities": [9]}]}]}}
  ],
  "analog": [{"description": "RAD 1", "times": [0.5], "values": [1]}, {"description": "UV 2"}],
  "failures": [
    {"operation": "createRawReaderFromPath", "reader_kind": 1, "code": 101, "message": "scan readers are broken"},
    {"operation": "createRawReaderFromReader", "reader_kind": 3, "code": 102, "message": "no chromatograms here"},
    {"operation": "getFunctionCount", "code": 103, "message": "count failed"},
    {"operation": "getScanCount", "function": 1, "code": 104, "message": "scan count failed"},
    {"operation": "getFunctionType", "function": 1, "code": 105, "message": "type failed"},
    {"operation": "getFunctionTypeString", "code": 106, "message": "type text failed"},
    {"operation": "getIonMode", "function": 1, "code": 107, "message": "ion mode failed"},
    {"operation": "getIonModeString", "code": 108, "message": "ion mode text failed"},
    {"operation": "isContinuum", "function": 1, "code": 109, "message": "continuum failed"},
    {"operation": "getAcquisitionTimeRange", "function": 1, "code": 110, "message": "time range failed"},
    {"operation": "getAcquisitionMassRange", "function": 2, "transition": 1, "code": 111, "message": "mass range failed"},
    {"operation": "getRetentionTime", "function": 0, "scan": 1, "code": 112, "message": "retention time failed"},
    {"operation": "getMRMCount", "function": 2, "code": 113, "message": "MRM count failed"},
    {"operation": "getScanItemsInFunction", "function": 0, "code": 114, "message": "items failed"},
    {"operation": "getScanItems", "function": 0, "scan": 1, "code": 115, "message": "item values failed"},
    {"operation": "getScanItemNames", "code": 116, "message": "item names failed"},
    {"operation": "getDriftScanCount", "function": 3, "code": 117, "message": "drift count failed"},
    {"operation": "getDriftTime", "function": 3, "drift_bin": 1, "code": 118, "message": "drift time failed"},
    {"operation": "getCollisionalCrossSection", "code": 119, "message": "CCS failed"},
    {"operation": "readScan", "function": 0, "scan": 1, "code": 120, "message": "scan read failed"},
    {"operation": "readScanFlags", "function": 0, "scan": 1, "code": 121, "message": "flag read failed"},
    {"operation": "readDriftScanFlagsIndex", "function": 3, "scan": 0, "drift_bin": 1, "code": 122, "message": "bin read failed"},
    {"operation": "getDriftMassScale", "function": 3, "scan": 0, "code": 123, "message": "mass scale failed"},
    {"operation": "readMRMChromatograms", "function": 2, "transition": 1, "code": 124, "message": "chromatogram failed"},
    {"operation": "getChannelCount", "reader_kind": 4, "code": 125, "message": "channel count failed"},
    {"operation": "getChannelDesciption", "channel": 1, "code": 126, "message": "description failed"},
    {"operation": "readChannel", "channel": 0, "code": 127, "message": "channel read failed"},
    {"operation": "setRawReader", "reader_kind": 3, "code": 128, "message": "attach failed"},
    {"operation": "setLockMassParameters", "code": 129, "message": "parameters failed"},
    {"operation": "LMP_canLockMassCorrect", "code": 130, "message": "can-correct failed"},
    {"operation": "lockMassCorrect", "code": 131, "message": "correct failed"},
    {"operation": "LMP_isLockMassCorrected", "code": 132, "message": "is-corrected failed"},
    {"operation": "removeLockMassCorrection", "code": 133, "message": "remove failed"}
  ]
})json";

// The store is written once for the whole suite and shared by all tests. Each test opens a fresh
// info reader, which the failure on createRawReaderFromPath does not hit because that failure
// names the scan reader's kind.
class MassLynxFailureInjection : public testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<RawFixture>(description); }
    static void TearDownTestSuite() { fixture_.reset(); }
    void SetUp() override
    {
        ASSERT_EQ(createRawReaderFromPath(fixture_->pathText().c_str(), MASSLYNX_INFO_READER, info_.out()),
                  MASSLYNX_OK);
    }
    static std::unique_ptr<RawFixture> fixture_;
    Reader info_;
};

// The static member needs this definition outside the class.
std::unique_ptr<RawFixture> MassLynxFailureInjection::fixture_;

// `passing` differs from `failing` only in the argument the failure narrows on, such as function,
// scan, transition, drift bin, channel or reader kind.
struct Case {
    const char* operation;
    int code;
    const char* message;
    std::function<int()> failing;  // a call the failure names
    std::function<int()> passing;  // the same operation, a call it does not name (empty: it names all)
};

TEST_F(MassLynxFailureInjection, EachReaderOperationFailsOnlyWhereNamed)
{
    const std::string path = fixture_->pathText();
    Reader opened, scanReader, analog;
    ASSERT_EQ(createRawReaderFromPath(path.c_str(), MASSLYNX_ANALOG_READER, analog.out()), MASSLYNX_OK);
    float a = 0, b = 0;
    int n = 0, offset = 0;
    char delimiter = 0;
    // Item 462 is the one function 0 lists, so the item calls ask for an item that exists.
    const int itemCodes[] = {462};
    // The MRM call takes transition indexes as an array. The failure names transition 1, so
    // transition 0 passes.
    const int transitionOne[] = {1};
    const int transitionZero[] = {0};

    // getChannelCount's failure names only the analog reader's kind, so the same call on the info
    // reader passes. getCollisionalCrossSection and the other entries without a filter fail on
    // every call and have no passing call.
    const std::vector<Case> cases = {
        {"createRawReaderFromPath", 101, "scan readers are broken",
         [&] {
             Reader r;
             return createRawReaderFromPath(path.c_str(), MASSLYNX_SCAN_READER, r.out());
         },
         [&] {
             Reader r;
             return createRawReaderFromPath(path.c_str(), MASSLYNX_INFO_READER, r.out());
         }},
        {"createRawReaderFromReader", 102, "no chromatograms here",
         [&] {
             Reader r;
             return createRawReaderFromReader(info_, MASSLYNX_CHROMATOGRAM_READER, r.out());
         },
         [&] {
             Reader r;
             return createRawReaderFromReader(info_, MASSLYNX_SCAN_READER, r.out());
         }},
        {"getFunctionCount", 103, "count failed", [&] { return getFunctionCount(info_, &n); }, {}},
        {"getScanCount", 104, "scan count failed", [&] { return getScanCount(info_, 1, &n); },
         [&] { return getScanCount(info_, 0, &n); }},
        {"getFunctionType", 105, "type failed", [&] { return getFunctionType(info_, 1, &n); },
         [&] { return getFunctionType(info_, 0, &n); }},
        {"getFunctionTypeString",
         106,
         "type text failed",
         [&] {
             Text t;
             return getFunctionTypeString(info_, 1, &t);
         },
         {}},
        {"getIonMode", 107, "ion mode failed", [&] { return getIonMode(info_, 1, &n); },
         [&] { return getIonMode(info_, 0, &n); }},
        {"getIonModeString",
         108,
         "ion mode text failed",
         [&] {
             Text t;
             return getIonModeString(info_, 1, &t);
         },
         {}},
        {"isContinuum", 109, "continuum failed", [&] { return isContinuum(info_, 1, &n); },
         [&] { return isContinuum(info_, 0, &n); }},
        {"getAcquisitionTimeRange", 110, "time range failed", [&] { return getAcquisitionTimeRange(info_, 1, &a, &b); },
         [&] { return getAcquisitionTimeRange(info_, 2, &a, &b); }},
        {"getAcquisitionMassRange", 111, "mass range failed",
         [&] { return getAcquisitionMassRange(info_, 2, 1, &a, &b); },
         [&] { return getAcquisitionMassRange(info_, 2, 0, &a, &b); }},
        {"getRetentionTime", 112, "retention time failed", [&] { return getRetentionTime(info_, 0, 1, &a); },
         [&] { return getRetentionTime(info_, 0, 0, &a); }},
        {"getMRMCount", 113, "MRM count failed", [&] { return getMRMCount(info_, 2, &n); },
         [&] { return getMRMCount(info_, 0, &n); }},
        {"getScanItemsInFunction", 114, "items failed",
         [&] {
             Parameters p;
             return getScanItemsInFunction(info_, 0, p);
         },
         [&] {
             Parameters p;
             return getScanItemsInFunction(info_, 1, p);
         }},
        {"getScanItems", 115, "item values failed",
         [&] {
             Text t;
             return getScanItems(info_, 0, 1, itemCodes, 1, &t, &delimiter);
         },
         [&] {
             Text t;
             return getScanItems(info_, 0, 0, itemCodes, 1, &t, &delimiter);
         }},
        {"getScanItemNames",
         116,
         "item names failed",
         [&] {
             Text t;
             return getScanItemNames(info_, itemCodes, 1, &t, &delimiter);
         },
         {}},
        {"getDriftScanCount", 117, "drift count failed", [&] { return getDriftScanCount(info_, 3, &n); },
         [&] { return getDriftScanCount(info_, 0, &n); }},
        {"getDriftTime", 118, "drift time failed", [&] { return getDriftTime(info_, 3, 1, &a); },
         [&] { return getDriftTime(info_, 3, 0, &a); }},
        {"getCollisionalCrossSection",
         119,
         "CCS failed",
         [&] { return getCollisionalCrossSection(info_, 5, 500, 1, &a); },
         {}},
        {"readScan", 120, "scan read failed",
         [&] {
             Out<float> m, i;
             return readScan(info_, 0, 1, &m, &i, &n);
         },
         [&] {
             Out<float> m, i;
             return readScan(info_, 0, 0, &m, &i, &n);
         }},
        {"readScanFlags", 121, "flag read failed",
         [&] {
             Out<float> m, i;
             Out<unsigned char> f;
             return readScanFlags(info_, 0, 1, &m, &i, &f, &n);
         },
         [&] {
             Out<float> m, i;
             Out<unsigned char> f;
             return readScanFlags(info_, 0, 0, &m, &i, &f, &n);
         }},
        {"readDriftScanFlagsIndex", 122, "bin read failed",
         [&] {
             Out<int> x;
             Out<float> i;
             Out<unsigned char> f;
             return readDriftScanFlagsIndex(info_, 3, 0, 1, &x, &i, &f, &n);
         },
         [&] {
             Out<int> x;
             Out<float> i;
             Out<unsigned char> f;
             return readDriftScanFlagsIndex(info_, 3, 0, 0, &x, &i, &f, &n);
         }},
        {"getDriftMassScale",
         123,
         "mass scale failed",
         [&] {
             Out<float> s;
             return getDriftMassScale(info_, 3, 0, &s, &n, &offset);
         },
         {}},
        {"readMRMChromatograms", 124, "chromatogram failed",
         [&] {
             Out<float> t, i;
             return readMRMChromatograms(info_, 2, transitionOne, 1, &t, &i, &n);
         },
         [&] {
             Out<float> t, i;
             return readMRMChromatograms(info_, 2, transitionZero, 1, &t, &i, &n);
         }},
        {"getChannelCount", 125, "channel count failed", [&] { return getChannelCount(analog, &n); },
         [&] { return getChannelCount(info_, &n); }},
        {"getChannelDesciption", 126, "description failed",
         [&] {
             Text t;
             return getChannelDesciption(analog, 1, &t);
         },
         [&] {
             Text t;
             return getChannelDesciption(analog, 0, &t);
         }},
        {"readChannel", 127, "channel read failed",
         [&] {
             Out<float> t, v;
             return readChannel(analog, 0, &t, &v, &n);
         },
         [&] {
             Out<float> t, v;
             return readChannel(analog, 1, &t, &v, &n);
         }},
    };
    // SCOPED_TRACE tags each assertion with the operation. The message is looked up by code alone.
    // Because `failing` runs before `passing`, a passing result also shows that a failure does not
    // stick to the reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.failing(), c.code);
        EXPECT_EQ(errorMessage(c.code), c.message);
        if (c.passing) {
            EXPECT_EQ(c.passing(), MASSLYNX_OK);
        }
    }
}

TEST_F(MassLynxFailureInjection, InjectedMessagesAreTheStoresTexts)
{
    int n = 0;
    // getFunctionCount's failure has no filter, so even this plain call on the info reader fails.
    EXPECT_EQ(getFunctionCount(info_, &n), 103);
    EXPECT_EQ(errorMessage(103), "count failed");
    Out<float> m, i;
    EXPECT_EQ(readScan(info_, 0, 1, &m, &i, &n), 120);
    EXPECT_EQ(errorMessage(120), "scan read failed");
    // A failed read hands out nothing.
    EXPECT_EQ(m.pointer, nullptr);
    EXPECT_EQ(i.pointer, nullptr);
}

// Processor failures report their text through processorMessage on the processor, not through
// errorMessage.
TEST_F(MassLynxFailureInjection, ProcessorOperationsFailWithTheirMessageFromTheProcessor)
{
    Processor processor;
    // The two null arguments leave the processor without anything extra.
    ASSERT_EQ(createRawProcessor(MASSLYNX_LOCK_MASS_PROCESSOR, nullptr, nullptr, &processor.handle), MASSLYNX_OK);
    // Attaching fails for the reader kind the store names (3), not for the info reader.
    Reader chromatograms;
    ASSERT_EQ(createRawReaderFromPath(fixture_->pathText().c_str(), MASSLYNX_CHROMATOGRAM_READER, chromatograms.out()),
              MASSLYNX_OK);
    // setRawReader's failure names reader kind 3, so attaching the chromatogram reader fails.
    // Attaching the info reader to the same processor afterwards succeeds, so the processor stays
    // usable after the failed attach.
    EXPECT_EQ(setRawReader(processor, chromatograms), 128);
    EXPECT_EQ(processorMessage(processor, 128), "attach failed");
    ASSERT_EQ(setRawReader(processor, info_), MASSLYNX_OK);

    Parameters parameters;
    // Parameter values are passed as text with six decimals.
    setParameterValue(parameters, MASSLYNX_LOCK_MASS, "556.277100");
    setParameterValue(parameters, MASSLYNX_LOCK_MASS_TOLERANCE, "0.500000");
    int answer = 0;
    // None of these failures is narrowed, so every case has an empty `passing` and only the
    // failing call and its message are checked.
    const std::vector<Case> cases = {
        {"setLockMassParameters",
         129,
         "parameters failed",
         [&] { return setLockMassParameters(processor, parameters); },
         {}},
        {"LMP_canLockMassCorrect",
         130,
         "can-correct failed",
         [&] { return LMP_canLockMassCorrect(processor, &answer); },
         {}},
        {"lockMassCorrect", 131, "correct failed", [&] { return lockMassCorrect(processor, &answer); }, {}},
        {"LMP_isLockMassCorrected",
         132,
         "is-corrected failed",
         [&] { return LMP_isLockMassCorrected(processor, &answer); },
         {}},
        {"removeLockMassCorrection", 133, "remove failed", [&] { return removeLockMassCorrection(processor); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.failing(), c.code);
        EXPECT_EQ(processorMessage(processor, c.code), c.message);
    }
}

TEST(MassLynxProcessorCreation, OnlyTheLockMassKindIsOffered)
{
    Processor processor;
    // Kind 4 is refused, and the handle stays null, so the Processor destructor has nothing
    // created to destroy.
    EXPECT_EQ(createRawProcessor(4, nullptr, nullptr, &processor.handle), MASSLYNX_UNSUPPORTED_KIND);
    EXPECT_EQ(processor.handle, nullptr);
    EXPECT_EQ(errorMessage(MASSLYNX_UNSUPPORTED_KIND),
              "processor kind 4 is not offered (the lock-mass processor is kind 5)");
}

}  // namespace
