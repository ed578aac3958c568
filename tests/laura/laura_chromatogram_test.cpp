// The stand-in server objects: what each operation hands out, its own failure codes, injected failures
// and the refusal of files that are not stores.
#include "platform/laura/laura_chromatogram.h"
#include "support/log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace laura;
using testsupport::LogCapture;

namespace {

constexpr HRESULT failCode = static_cast<HRESULT>(0x80004005u);

// Each test gets its own temporary directory, and the directory is removed when the fixture goes.
// Stores written by different tests therefore never share a path or outlive their test.
class LauraChromatogram : public testing::Test {
protected:
    // Writes a store with one method and the given channels / failures and loads it.
    std::unique_ptr<Chromatogram> load(const QString& channels, const QString& topFailures = "{}",
                                       const QString& methodFailures = "{}")
    {
        const QString path = dir.filePath("store.Measurement");
        // The one method always carries runLength 600, eluate flow 1, scintillant flow 3 and "Cell
        // Volume" = "500 µl", which the other tests read back. The three-argument arg() fills %1,
        // %2 and %3 in a single pass, so text substituted for one marker is never scanned again
        // for another.
        testsupport::writeTextFile(path, QStringLiteral(R"({"format": "laura-store", "version": 1,
                "methods": [{"runLength": 600, "values": {"Cell Volume": "500 µl"},
                             "eluateFlowRate": 1, "scintillantFlowRate": 3, "failures": %3}],
                "channels": %1, "failures": %2})")
                                             .arg(channels, topFailures, methodFailures));
        std::unique_ptr<Chromatogram> chromatogram;
        // EXPECT_EQ is used rather than ASSERT_EQ because ASSERT_* can only appear in functions
        // that return void. A failure here is recorded, but the helper carries on.
        EXPECT_EQ(createChromatogram(chromatogram), resultOk);
        VariantBool loaded = variantFalse;
        EXPECT_EQ(chromatogram->loadFromFile(path.toStdU16String(), loaded), resultOk);
        EXPECT_EQ(loaded, variantTrue);
        return chromatogram;
    }

    // QTemporaryDir deletes its directory when destroyed. As a member it lives as long as the
    // fixture, so the store file stays on disk for the whole test.
    QTemporaryDir dir;
};

// Index 0 is a non-radio channel with one value, and index 1 is a radio channel with the values
// 10, 20 and 30. The tests below pick channels and raw values by these positions.
const QString twoChannels = R"([{"name": "UV", "radio": false, "raw": [9]},
                                {"name": "Radio", "radio": true, "raw": [10, 20, 30]}])";

TEST_F(LauraChromatogram, HandsOutTheStoredValues)
{
    const auto chromatogram = load(twoChannels);
    unsigned methods = 0;
    ASSERT_EQ(chromatogram->methodCount(methods), resultOk);
    EXPECT_EQ(methods, 1u);
    std::unique_ptr<Method> method;
    ASSERT_EQ(chromatogram->method(0, method), resultOk);
    double value = 0;
    EXPECT_EQ(method->runLength(value), resultOk);
    EXPECT_EQ(value, 600);
    EXPECT_EQ(method->eluateFlowRate(value), resultOk);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(method->scintillantFlowRate(value), resultOk);
    EXPECT_EQ(value, 3);
    // The text starts as "stale", so a call that left its output untouched would fail the check
    // instead of passing by chance.
    std::u16string text = u"stale";
    EXPECT_EQ(method->methodValue(u"Cell Volume", text), resultOk);
    EXPECT_EQ(text, u"500 µl");
    EXPECT_EQ(method->methodValue(u"Detector", text), resultOk);  // a name the method lacks: empty text
    EXPECT_EQ(text, u"");

    int channels = 0;
    ASSERT_EQ(chromatogram->channelCount(channels), resultOk);
    ASSERT_EQ(channels, 2);
    std::unique_ptr<Channel> channel;
    ASSERT_EQ(chromatogram->channel(1, channel), resultOk);
    VariantBool radio = variantFalse;
    EXPECT_EQ(channel->isRadio(radio), resultOk);
    EXPECT_EQ(radio, variantTrue);  // -1, as the server's VARIANT_BOOL
    EXPECT_EQ(channel->name(text), resultOk);
    EXPECT_EQ(text, u"Radio");
    int count = 0;
    EXPECT_EQ(channel->rawDataCount(count), resultOk);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(channel->rawDataValue(2, value), resultOk);
    EXPECT_EQ(value, 30);
    // Passing the same unique_ptr again replaces the radio channel with the one at index 0.
    ASSERT_EQ(chromatogram->channel(0, channel), resultOk);
    EXPECT_EQ(channel->isRadio(radio), resultOk);
    EXPECT_EQ(radio, variantFalse);
}

// The channel is still read after the chromatogram that handed it out is destroyed. Objects handed
// out must therefore hold their own data rather than refer back to the chromatogram.
TEST_F(LauraChromatogram, ObjectsOutliveTheChromatogramThatGaveThem)
{
    auto chromatogram = load(twoChannels);
    std::unique_ptr<Channel> channel;
    ASSERT_EQ(chromatogram->channel(1, channel), resultOk);
    chromatogram.reset();
    double value = 0;
    EXPECT_EQ(channel->rawDataValue(0, value), resultOk);
    EXPECT_EQ(value, 10);
}

// An object that was created but never loaded answers errorUnexpected on every accessor. Once
// loaded, an index outside 0..count-1, negatives included, gives errorInvalidArgument. With one
// method and two channels, method 1, channel 2 and channel -1 are all refused, and so are raw
// value 3 and -1 of a three-value channel.
TEST_F(LauraChromatogram, RefusesCallsBeforeLoadingAndIndexesOutOfRange)
{
    std::unique_ptr<Chromatogram> fresh;
    ASSERT_EQ(createChromatogram(fresh), resultOk);
    // Sentinels that no successful call on this store would produce, so an overwritten out value
    // shows.
    unsigned methods = 7;
    int channels = 7;
    std::unique_ptr<Method> method;
    std::unique_ptr<Channel> channel;
    EXPECT_EQ(fresh->methodCount(methods), errorUnexpected);
    EXPECT_EQ(fresh->channelCount(channels), errorUnexpected);
    EXPECT_EQ(fresh->method(0, method), errorUnexpected);
    EXPECT_EQ(fresh->channel(0, channel), errorUnexpected);
    EXPECT_EQ(methods, 7u);  // out values untouched on failure

    const auto chromatogram = load(twoChannels);
    EXPECT_EQ(chromatogram->method(1, method), errorInvalidArgument);
    EXPECT_EQ(chromatogram->channel(2, channel), errorInvalidArgument);
    EXPECT_EQ(chromatogram->channel(-1, channel), errorInvalidArgument);
    // Every call on `method` failed, so it was never given an object.
    EXPECT_EQ(method, nullptr);
    ASSERT_EQ(chromatogram->channel(1, channel), resultOk);
    double value = -1;
    EXPECT_EQ(channel->rawDataValue(3, value), errorInvalidArgument);
    EXPECT_EQ(channel->rawDataValue(-1, value), errorInvalidArgument);
    EXPECT_EQ(value, -1);
}

// Each injectable operation, made to fail, returns the store's code and leaves its out value alone.
TEST_F(LauraChromatogram, InjectedFailuresReturnTheirCode)
{
    // The failing code is written as a hexadecimal text, the form the store accepts for codes.
    const QString code = R"({"code": "0x80004005"})";
    // Builds a single radio channel whose own failures name `operation`. Channel-level operations
    // are injected there, not at the top level or in a method.
    const auto channelWith = [&](const char* operation) {
        return QStringLiteral(R"([{"name": "R", "radio": true, "raw": [1, 2], "failures": {"%1": %2}}])")
            .arg(QLatin1String(operation), code);
    };
    // The helpers below fetch the object the tested call runs on. They must succeed, because each
    // case's failure names only the operation under test.
    const auto firstChannel = [](Chromatogram& c) {
        std::unique_ptr<Channel> channel;
        EXPECT_EQ(c.channel(0, channel), resultOk);
        return channel;
    };
    const auto firstMethod = [](Chromatogram& c) {
        std::unique_ptr<Method> method;
        EXPECT_EQ(c.method(0, method), resultOk);
        return method;
    };
    double number = 0;
    int count = 0;
    unsigned ucount = 0;
    VariantBool flag = 0;
    std::u16string text;
    std::unique_ptr<Method> method;
    std::unique_ptr<Channel> channel;
    // Each case puts its failure at the level that owns the operation: top-level failures for the
    // chromatogram calls, the method's failures for method calls, and the channel's failures for
    // channel calls.
    const struct {
        const char* operation;
        QString channels, top, methodFailures;
        std::function<HRESULT(Chromatogram&)> call;
    } cases[] = {
        {"methodCount", "[]", QStringLiteral(R"({"methodCount": %1})").arg(code), "{}",
         [&](Chromatogram& c) { return c.methodCount(ucount); }},
        {"method", "[]", QStringLiteral(R"({"method": %1})").arg(code), "{}",
         [&](Chromatogram& c) { return c.method(0, method); }},
        {"channelCount", "[]", QStringLiteral(R"({"channelCount": %1})").arg(code), "{}",
         [&](Chromatogram& c) { return c.channelCount(count); }},
        {"channel", twoChannels, QStringLiteral(R"({"channel": %1})").arg(code), "{}",
         [&](Chromatogram& c) { return c.channel(1, channel); }},
        {"runLength", "[]", "{}", QStringLiteral(R"({"runLength": %1})").arg(code),
         [&](Chromatogram& c) { return firstMethod(c)->runLength(number); }},
        {"methodValue", "[]", "{}", QStringLiteral(R"({"methodValue": %1})").arg(code),
         [&](Chromatogram& c) { return firstMethod(c)->methodValue(u"Cell Volume", text); }},
        {"eluateFlowRate", "[]", "{}", QStringLiteral(R"({"eluateFlowRate": %1})").arg(code),
         [&](Chromatogram& c) { return firstMethod(c)->eluateFlowRate(number); }},
        {"scintillantFlowRate", "[]", "{}", QStringLiteral(R"({"scintillantFlowRate": %1})").arg(code),
         [&](Chromatogram& c) { return firstMethod(c)->scintillantFlowRate(number); }},
        {"isRadio", channelWith("isRadio"), "{}", "{}",
         [&](Chromatogram& c) { return firstChannel(c)->isRadio(flag); }},
        {"name", channelWith("name"), "{}", "{}", [&](Chromatogram& c) { return firstChannel(c)->name(text); }},
        {"rawDataCount", channelWith("rawDataCount"), "{}", "{}",
         [&](Chromatogram& c) { return firstChannel(c)->rawDataCount(count); }},
        {"rawDataValue", channelWith("rawDataValue"), "{}", "{}",
         [&](Chromatogram& c) { return firstChannel(c)->rawDataValue(1, number); }},
    };
    // Every out variable is reset to a sentinel before each case. The flag uses 5, which is
    // neither variantTrue nor variantFalse, and the counts use -7 and 77, which this store never
    // returns.
    for (const auto& c : cases) {
        number = -7;
        count = -7;
        ucount = 77;
        flag = 5;
        text = u"untouched";
        method.reset();
        channel.reset();
        // A fresh store per case means only the one failure being tested is active.
        const auto chromatogram = load(c.channels, c.top, c.methodFailures);
        EXPECT_EQ(c.call(*chromatogram), failCode) << c.operation;
        // All out values are checked, not only the one the call writes to, so a call that touched
        // any of them is caught.
        EXPECT_TRUE(number == -7 && count == -7 && ucount == 77 && flag == 5 && text == u"untouched" && !method &&
                    !channel)
            << c.operation << " changed its out value";
    }
}

// The failure carries "index": 1, so only rawDataValue(1) fails. Reading index 2 afterwards still
// yields 3, which shows the failed call did not disturb later calls.
TEST_F(LauraChromatogram, AnIndexedFailureHitsOnlyThatIndex)
{
    const auto chromatogram = load(R"([{"name": "R", "radio": true, "raw": [1, 2, 3],
                                         "failures": {"rawDataValue": {"code": "0x8000000a", "index": 1}}}])");
    std::unique_ptr<Channel> channel;
    ASSERT_EQ(chromatogram->channel(0, channel), resultOk);
    double value = 0;
    EXPECT_EQ(channel->rawDataValue(0, value), resultOk);
    // The store writes the code in lowercase hex and it compares equal to this uppercase literal,
    // so hex digits are read regardless of case.
    EXPECT_EQ(channel->rawDataValue(1, value), static_cast<HRESULT>(0x8000000Au));
    EXPECT_EQ(channel->rawDataValue(2, value), resultOk);
    EXPECT_EQ(value, 3);
}

// When loading itself is made to fail, loadFromFile returns the store's code and leaves `loaded`
// at its sentinel 3. The chromatogram also stays unloaded, so later calls get errorUnexpected just
// as on a fresh object.
TEST_F(LauraChromatogram, AnInjectedLoadFailureLeavesNothingLoaded)
{
    const QString path = dir.filePath("fails.Measurement");
    testsupport::writeTextFile(path, R"({"format": "laura-store", "version": 1, "methods": [], "channels": [],
                                         "failures": {"load": {"code": "0x80030002"}}})");
    std::unique_ptr<Chromatogram> chromatogram;
    ASSERT_EQ(createChromatogram(chromatogram), resultOk);
    VariantBool loaded = 3;
    EXPECT_EQ(chromatogram->loadFromFile(path.toStdU16String(), loaded), static_cast<HRESULT>(0x80030002u));
    EXPECT_EQ(loaded, 3);
    unsigned methods = 0;
    EXPECT_EQ(chromatogram->methodCount(methods), errorUnexpected);
}

// A file the stand-in cannot read is "not loaded" with a success code, as the server reports a file
// it cannot open, and the reason goes to the log as an error naming the file.
TEST_F(LauraChromatogram, UnusableFilesAreNotLoadedAndTheReasonIsLogged)
{
    const QString vendor = dir.filePath("vendor.Measurement");
    {
        // The inner scope destroys the QFile, which closes it, so the bytes are on disk before the
        // loads below. The length 20 is passed explicitly because the data contains zero bytes
        // that would otherwise end the string early.
        QFile file(vendor);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xD0\xCF\x11\xE0\x00\x00\x01\x00vendor bytes", 20));
    }
    const QString broken = dir.filePath("broken.Measurement");
    // The header is valid but the method has no runLength, so the file reads as a store and then
    // fails its member checks.
    testsupport::writeTextFile(broken, R"({"format": "laura-store", "version": 1, "methods": [{}], "channels": []})");
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {vendor, "it is not a Laura store"},
        {broken, "methods[0].runLength is missing"},
        {dir.filePath("missing.Measurement"), "it cannot be opened"},
    };
    for (const auto& c : cases) {
        // A new capture per case makes the single expected log entry belong to this load alone.
        LogCapture capture;
        std::unique_ptr<Chromatogram> chromatogram;
        ASSERT_EQ(createChromatogram(chromatogram), resultOk);
        // `loaded` starts as true so the check proves the call wrote variantFalse.
        VariantBool loaded = variantTrue;
        EXPECT_EQ(chromatogram->loadFromFile(c.path.toStdU16String(), loaded), resultOk);
        EXPECT_EQ(loaded, variantFalse);
        ASSERT_EQ(capture.entries.size(), 1u) << c.reason;
        EXPECT_EQ(capture.entries[0].level, kelt::log::ERROR);
        const std::string message = capture.entries[0].text.toStdString();
        // rfind(prefix, 0) only tries a match at position 0, so comparing the result with 0 is a
        // starts-with test on the message.
        EXPECT_EQ(message.rfind("Unable to load Laura file '" + c.path.toStdString() + "': ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
}

}  // namespace
