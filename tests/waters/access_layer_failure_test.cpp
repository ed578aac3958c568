// Every non-zero return code becomes a MassLynxRawException with the code and the library's message.
#include "masslynx/raw_fixture.h"
#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/masslynx_lock_mass_processor.h"
#include "readers/waters/masslynx_raw_analog_reader.h"
#include "readers/waters/masslynx_raw_chromatogram_reader.h"
#include "readers/waters/masslynx_raw_exception.h"
#include "readers/waters/masslynx_raw_info.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <memory>

using namespace orvo;

namespace {

// Each failure entry names an operation, and sometimes a function, scan, drift bin, channel or
// reader kind, together with the code and message the call must raise. The codes 202 to 233 are
// distinct, so a check can tell which entry fired.
const char* description = R"json({
  "functions": [
    {"type": "TOF MS", "scans": [{"rt": 0.5, "masses": [100], "intensities": [1]}, {"rt": 1.0}]},
    {"type": "MRM", "mrm": [{"precursor": 500, "product": 200, "times": [1], "intensities": [3]}]},
    {"type": "TOF MS", "scans": [{"rt": 2.0}],
     "drift": {"times": [0.5, 1.0], "scans": [{"scale": [100, 200]}]}}
  ],
  "analog": [{"description": "RAD 1", "times": [0.5], "values": [1]}],
  "lock_mass": {"reference": 556.3},
  "failures": [
    {"operation": "createRawReaderFromReader", "reader_kind": 2, "code": 202, "message": "no second info reader"},
    {"operation": "getFunctionCount", "code": 203, "message": "count failed"},
    {"operation": "getScanCount", "function": 1, "code": 204, "message": "scan count failed"},
    {"operation": "getFunctionType", "function": 1, "code": 205, "message": "type failed"},
    {"operation": "getFunctionTypeString", "code": 206, "message": "type text failed"},
    {"operation": "getIonMode", "function": 1, "code": 207, "message": "ion mode failed"},
    {"operation": "getIonModeString", "code": 208, "message": "ion mode text failed"},
    {"operation": "isContinuum", "function": 1, "code": 209, "message": "continuum failed"},
    {"operation": "getAcquisitionTimeRange", "function": 1, "code": 210, "message": "time range failed"},
    {"operation": "getAcquisitionMassRange", "function": 1, "code": 211, "message": "mass range failed"},
    {"operation": "getRetentionTime", "function": 0, "scan": 1, "code": 212, "message": "retention time failed"},
    {"operation": "getMRMCount", "function": 1, "code": 213, "message": "MRM count failed"},
    {"operation": "getScanItemsInFunction", "function": 0, "code": 214, "message": "items failed"},
    {"operation": "getScanItems", "function": 0, "scan": 1, "code": 215, "message": "item values failed"},
    {"operation": "getScanItemNames", "code": 216, "message": "item names failed"},
    {"operation": "getDriftScanCount", "function": 2, "code": 217, "message": "drift count failed"},
    {"operation": "getDriftTime", "function": 2, "drift_bin": 1, "code": 218, "message": "drift time failed"},
    {"operation": "getCollisionalCrossSection", "code": 219, "message": "CCS failed"},
    {"operation": "readScan", "function": 0, "scan": 1, "code": 220, "message": "scan read failed"},
    {"operation": "readScanFlags", "function": 0, "scan": 1, "code": 221, "message": "flag read failed"},
    {"operation": "readDriftScanFlagsIndex", "function": 2, "drift_bin": 1, "code": 222, "message": "bin read failed"},
    {"operation": "getDriftMassScale", "function": 2, "code": 223, "message": "mass scale failed"},
    {"operation": "readMRMChromatograms", "function": 1, "code": 224, "message": "chromatogram failed"},
    {"operation": "getChannelCount", "code": 225, "message": "channel count failed"},
    {"operation": "getChannelDesciption", "channel": 0, "code": 226, "message": "description failed"},
    {"operation": "readChannel", "channel": 0, "code": 227, "message": "channel read failed"},
    {"operation": "LMP_canLockMassCorrect", "code": 230, "message": "can-correct failed"},
    {"operation": "lockMassCorrect", "code": 231, "message": "correct failed"},
    {"operation": "LMP_isLockMassCorrected", "code": 232, "message": "is-corrected failed"},
    {"operation": "removeLockMassCorrection", "code": 233, "message": "remove failed"}
  ]
})json";

// One store is shared by the whole suite; its failure list is fixed, so the tests do not disturb
// each other.
class AccessLayerFailures : public testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = std::make_unique<RawFixture>(description); }
    static void TearDownTestSuite() { fixture_.reset(); }
    static std::unique_ptr<RawFixture> fixture_;
};

std::unique_ptr<RawFixture> AccessLayerFailures::fixture_;

// One expected failure: the code and message from the description, and the call that should raise
// them.
struct Case {
    int code;
    const char* message;
    std::function<void()> call;
};

// Runs each call and checks that it throws the store's code and message.
void expectFailures(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // The trace names the failing case by its message, since all the cases run in one loop.
        SCOPED_TRACE(c.message);
        try {
            c.call();
            // Reached only when the call returned normally.
            ADD_FAILURE() << "no exception";
        } catch (const MassLynxRawException& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(error.message(), c.message);
            // `what()` must equal the bare message, so the exception adds no prefix of its own.
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(AccessLayerFailures, EveryReaderOperationThrowsTheLibraryCodeAndMessage)
{
    MassLynxRawInfo info(fixture_->pathText());
    Extended::MassLynxRawScanReader scans(info);
    MassLynxRawChromatogramReader chromatograms(info);
    MassLynxRawAnalogReader analog(fixture_->pathText());
    // These output buffers are shared by every call; none is expected to return data here.
    std::vector<float> a, b;
    std::vector<int> indices;
    std::vector<unsigned char> flags;
    int offset = 0;
    // The copy of `info` must fail with 202, the code of the `createRawReaderFromReader` entry for
    // reader kind 2. Most info failures name function 1, scan 1 or drift bin 1, so the same calls
    // on other arguments still work.
    expectFailures({
        {202, "no second info reader", [&] { MassLynxRawInfo second(info); }},
        {203, "count failed", [&] { info.getFunctionCount(); }},
        {204, "scan count failed", [&] { info.getScanCount(1); }},
        {205, "type failed", [&] { info.getFunctionType(1); }},
        {206, "type text failed", [&] { info.getFunctionTypeString(1); }},
        {207, "ion mode failed", [&] { info.getIonMode(1); }},
        {208, "ion mode text failed", [&] { info.getIonModeString(1); }},
        {209, "continuum failed", [&] { info.isContinuum(1); }},
        {210, "time range failed", [&] { info.getAcquisitionTimeRange(1); }},
        {211, "mass range failed", [&] { info.getAcquisitionMassRange(1, 0); }},
        {212, "retention time failed", [&] { info.getRetentionTime(0, 1); }},
        {213, "MRM count failed", [&] { info.getMRMCount(1); }},
        {214, "items failed", [&] { info.getScanItemsInFunction(0); }},
        {215, "item values failed", [&] { info.getScanItems(0, 1, {462}); }},
        {216, "item names failed", [&] { info.getScanItemNames({462}); }},
        {217, "drift count failed", [&] { info.getDriftScanCount(2); }},
        {218, "drift time failed", [&] { info.getDriftTime(2, 1); }},
        {219, "CCS failed", [&] { info.getCollisionalCrossSection(5, 500, 1); }},
        {220, "scan read failed", [&] { scans.readScan(0, 1, a, b); }},
        {221, "flag read failed", [&] { scans.readScanFlags(0, 1, a, b, flags); }},
        {222, "bin read failed", [&] { scans.readDriftScanFlagsIndex(2, 0, 1, indices, b, flags); }},
        {223, "mass scale failed", [&] { scans.getDriftMassScale(2, 0, a, offset); }},
        {224, "chromatogram failed", [&] { chromatograms.readMRMChromatograms(1, {0}, a, b); }},
        {225, "channel count failed", [&] { analog.getChannelCount(); }},
        {226, "description failed", [&] { analog.getChannelDescription(0); }},
        {227, "channel read failed", [&] { analog.readChannel(0, a, b); }},
    });
    // Code 219 comes from the last failing call made on `info`. The later failures 220 to 227 on
    // the scan, chromatogram and analog readers leave `info`'s handler as it was.
    EXPECT_EQ(info.getCodeHandler().getLastCode(), 219);
    // Calls the store does not name still work, and the handler holds their success.
    EXPECT_EQ(info.getScanCount(0), 2);
    EXPECT_EQ(info.getCodeHandler().getLastCode(), 0);
}

TEST_F(AccessLayerFailures, ProcessorCallsThrowTheProcessorsMessage)
{
    MassLynxRawInfo info(fixture_->pathText());
    MassLynxLockMassProcessor processor;
    // The processor is attached to a reader and given parameters before the calls, so each failure
    // comes from the store's entry rather than from missing setup.
    processor.setRawReader(info);
    MassLynxParameters parameters;
    parameters.set(1000, "556.277100");
    parameters.set(1001, "0.500000");
    processor.setLockMassParameters(parameters);
    expectFailures({
        {230, "can-correct failed", [&] { processor.canLockMassCorrect(); }},
        {231, "correct failed", [&] { processor.lockMassCorrect(); }},
        {232, "is-corrected failed", [&] { processor.isLockMassCorrected(); }},
        {233, "remove failed", [&] { processor.removeLockMassCorrection(); }},
    });
    // The processor keeps its own handler, and it holds the code of the last failing call, 233.
    EXPECT_EQ(processor.getCodeHandler().getLastCode(), 233);
}

TEST(AccessLayerOpen, ReaderWithoutAStoreThrowsFromItsConstructor)
{
    QTemporaryDir dir;
    const QString raw = dir.filePath("empty.raw");
    // `empty.raw` is created as a directory with nothing in it, so the only thing missing is the
    // store file.
    QDir().mkpath(raw);
    try {
        MassLynxRawInfo info(raw.toStdString());
        FAIL() << "opened a directory without a store";
    } catch (const MassLynxRawException& error) {
        EXPECT_EQ(error.code(), MASSLYNX_NO_STORE);
        // The message names the directory and the command that would write the missing store.
        EXPECT_EQ(error.message(), "MassLynx raw directory " + raw.toStdString() +
                                       " has no substitute store ventrel-masslynx.sqlite; write one with: "
                                       "ventrel-fixture masslynx DESCRIPTION.json " +
                                       raw.toStdString());
    }
    // Paths that do not exist are also refused from the constructors of the analog and scan
    // readers; only the exception type is checked.
    EXPECT_THROW(MassLynxRawAnalogReader(dir.filePath("absent.raw").toStdString()), MassLynxRawException);
    EXPECT_THROW(MassLynxRawScanReader(dir.filePath("absent.raw").toStdString()), MassLynxRawException);
}

TEST(AccessLayerOpen, LibraryMisuseIsAnExceptionToo)
{
    // A store with a single function holding a single scan.
    RawFixture fixture(R"({"functions": [{"scans": [{"rt": 1}]}]})");
    MassLynxRawInfo info(fixture.pathText());
    try {
        // Scan 5 is beyond the one scan function 0 has, and the library's range check becomes an
        // exception.
        info.getRetentionTime(0, 5);
        FAIL() << "read a scan that does not exist";
    } catch (const MassLynxRawException& error) {
        EXPECT_EQ(error.code(), MASSLYNX_OUT_OF_RANGE);
        EXPECT_EQ(error.message(), "scan 5 of function 0 does not exist (it has 1 scans)");
    }
    MassLynxLockMassProcessor processor;
    try {
        // No reader was attached, so correction fails before it touches any store.
        processor.lockMassCorrect();
        FAIL() << "corrected without a reader";
    } catch (const MassLynxRawException& error) {
        EXPECT_EQ(error.code(), MASSLYNX_NOT_ATTACHED);
        EXPECT_EQ(error.message(), "the lock-mass processor has no raw reader attached (call setRawReader first)");
    }
}

// A processor of a kind the library does not offer.
class UnofferedProcessor : public MassLynxBaseProcessor {
public:
    // Kind 42 goes straight to the base constructor, so creation fails there, before the derived
    // object is complete.
    UnofferedProcessor() : MassLynxBaseProcessor(42) {}
};

TEST(AccessLayerOpen, ProcessorCreationFailureThrowsBeforeAnythingElse)
{
    try {
        UnofferedProcessor processor;
        FAIL() << "created a processor of kind 42";
    } catch (const MassLynxRawException& error) {
        EXPECT_EQ(error.code(), MASSLYNX_UNSUPPORTED_KIND);
        EXPECT_EQ(error.message(), "processor kind 42 is not offered (the lock-mass processor is kind 5)");
    }
}

}  // namespace
