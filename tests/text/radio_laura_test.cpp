// LauraRawConverter over the stand-in server: traces of the radio channels, the cell volume, the
// failure texts of every server call, and files that cannot be read.
#include "readers/text/idispatch_exception.h"
#include "readers/text/laura_raw_converter.h"

#include "support/log_capture.h"
#include "support/test_support.h"
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <utility>
#include <vector>

using orvo::LauraRawConverter;
using testsupport::LogCapture;
using texttest::Points;
using texttest::pointsOf;

namespace {

// Builds the path of a file in the radio folder of the test data.
QString fixture(const char* name)
{
    return testsupport::testDataDir() + "/radio/" + name;
}

// The capture is a member, so it spans the convert call and can be read afterwards.
struct Conversion {
    bool ok = false;
    nolda::TraceAcquisition radio;
    LogCapture log;
};

// The acquisition is named after the path whether or not the conversion succeeds.
void convert(const QString& path, Conversion& result)
{
    LauraRawConverter converter;
    result.ok = converter.convert(path, result.radio);
    EXPECT_EQ(result.radio.name(), path);
}

// The text shows the low 16 bits of the code in lower-case hex with no leading zeros, so
// 0x8007000E shows as 0xe. A low word of 0 prints "Success" instead.
TEST(IDispatchException, TextNamesTheLowWordOfTheCode)
{
    const struct {
        HRESULT code;
        const char* text;
    } cases[] = {
        {static_cast<HRESULT>(0x80004005u), "IDISPATCH ERROR(code:Unknown HResult code value: 0x4005 boom)"},
        {static_cast<HRESULT>(0x8007000Eu), "IDISPATCH ERROR(code:Unknown HResult code value: 0xe boom)"},
        {static_cast<HRESULT>(0x8000FFFFu), "IDISPATCH ERROR(code:Unknown HResult code value: 0xffff boom)"},
        {static_cast<HRESULT>(0x80040000u), "IDISPATCH ERROR(code:Success boom)"},
    };
    for (const auto& c : cases) {
        const orvo::IDispatchException e(c.code, "boom");
        EXPECT_STREQ(e.what(), c.text);
        EXPECT_EQ(e.result(), c.code);
        // It belongs to the reading library's exception family.
        EXPECT_NE(dynamic_cast<const orvo::Exception*>(&e), nullptr);
    }
}

// One method of 600 s, "500 µl" (V = 0.5 ml), flow rates 1 + 3: each raw value counts 8 times.
TEST(LauraRawConverter, ReadsEveryRadioChannelAndSkipsTheOthers)
{
    // Counts are raw × (1 + 3) / 0.5, which is raw × 8, so a raw 100 becomes 800.
    Conversion c;
    convert(fixture("cell_volume_500ul.Measurement"), c);
    ASSERT_TRUE(c.ok);
    ASSERT_EQ(c.radio.traces().size(), 2u);
    const nolda::Trace& first = c.radio.traces().front();
    const nolda::Trace& second = c.radio.traces().back();
    EXPECT_EQ(first.name(), "Radio 1");
    // time = 600 / 60 * j / 4 minutes
    EXPECT_EQ(pointsOf(first), (Points{{0.0, 800.f}, {2.5, 1600.f}, {5.0, 400.f}, {7.5, 0.f}}));
    EXPECT_EQ(second.name(), "Radio 2");
    // The second channel has two values, so its times are 600 / 60 × j / 2 minutes, which gives 0
    // and 5.
    EXPECT_EQ(pointsOf(second), (Points{{0.0, 80.f}, {5.0, 160.f}}));
    EXPECT_TRUE(c.log.entries.empty());
}

// The placeholders %2, %3 and %4 take JSON objects whose keys name server operations to fail at
// the top, method or channel level. The non-radio "UV" channel produces no trace.
class LauraStoreFiles : public testing::Test {
protected:
    // A store with one method (run length 120 s, flows 0.5 + 1.5) and one radio channel of three
    // values, with `cellVolume` and failures placed as given.
    QString write(const QString& cellVolume, const QString& topFailures = "{}", const QString& methodFailures = "{}",
                  const QString& channelFailures = "{}")
    {
        const QString path = dir.filePath(QStringLiteral("store%1.Measurement").arg(++files));
        testsupport::writeTextFile(path, QStringLiteral(R"({"format": "laura-store", "version": 1,
                "methods": [{"runLength": 120, "values": {"Cell Volume": "%1"},
                             "eluateFlowRate": 0.5, "scintillantFlowRate": 1.5, "failures": %3}],
                "channels": [{"name": "UV", "radio": false, "raw": [1]},
                             {"name": "Radio", "radio": true, "raw": [3, 6, 9], "failures": %4}],
                "failures": %2})")
                                             .arg(cellVolume, topFailures, methodFailures, channelFailures));
        return path;
    }

    QTemporaryDir dir;
    int files = 0;
};

TEST_F(LauraStoreFiles, CellVolumeIsTheLeadingNumberInMillilitres)
{
    const struct {
        const char* value;
        float firstCount;  // (1.5 + 0.5) * 3 / V
    } cases[] = {
        {"500 µl", 12.f},
        {"250", 24.f},
        {"1000 µl extra words", 6.f},
        {" 2000  µl", 3.f},  // leading blanks do not hide the number
    };
    // A bare number is read as µl like a number with a unit: "250" is V = 0.25 ml, giving 2 × 3 /
    // 0.25 = 24. Text after the number is ignored, so "1000 µl extra words" gives V = 1 and 6.
    for (const auto& c : cases) {
        Conversion conversion;
        convert(write(QString::fromUtf8(c.value)), conversion);
        ASSERT_TRUE(conversion.ok) << c.value;
        ASSERT_EQ(conversion.radio.traces().size(), 1u);
        const Points points = pointsOf(conversion.radio.traces().front());
        ASSERT_EQ(points.size(), 3u);
        EXPECT_EQ(points[0], std::make_pair(0.0, c.firstCount)) << c.value;
        // Three values spread over 2 minutes give the times 0, 2/3 and 4/3.
        EXPECT_NEAR(points[1].first, 2.0 / 3.0, 1e-15);  // 120 / 60 * 1 / 3
        EXPECT_NEAR(points[2].first, 4.0 / 3.0, 1e-15);
    }
}

// Without a positive cell volume every count would be infinite: the measurement is refused, and the
// reason is an error the user sees.
TEST_F(LauraStoreFiles, ACellVolumeThatIsNotPositiveFailsClearly)
{
    // The method has no values map at all, so the shown cell volume is empty.
    const QString missingValue = dir.filePath("no_value.Measurement");
    testsupport::writeTextFile(missingValue, R"({"format": "laura-store", "version": 1,
        "methods": [{"runLength": 60, "eluateFlowRate": 1, "scintillantFlowRate": 1}],
        "channels": [{"name": "Radio", "radio": true, "raw": [1]}]})");
    const struct {
        QString path;
        const char* shown;
    } cases[] = {
        {fixture("zero_cell_volume.Measurement"), ""},
        {missingValue, ""},
        {write("0 µl"), "0 µl"},
        {write("µl"), "µl"},
        {write("-500 µl"), "-500 µl"},
        {write("0,5 ml"), "0,5 ml"},
    };
    for (const auto& c : cases) {
        Conversion conversion;
        convert(c.path, conversion);
        EXPECT_FALSE(conversion.ok) << c.shown;
        EXPECT_TRUE(conversion.radio.traces().empty());
        EXPECT_EQ(conversion.log.problems(),
                  QStringList(QStringLiteral("Unable to compute counts for Laura file %1: its method value \"Cell "
                                             "Volume\" ('%2') does not start with a positive number")
                                  .arg(c.path, QString::fromUtf8(c.shown))));
    }
}

// Values no detector could give (a run of no length, negative rates or raw values, counts beyond a
// float) would store times all at 0, negative or infinite counts; the measurement is refused instead,
// naming what is wrong.
TEST_F(LauraStoreFiles, ImpossibleMethodOrRawValuesAreRefused)
{
    // Writes a one-method, one-radio-channel store from the given texts, so each case changes a
    // single value.
    const auto store = [this](const char* runLength, const char* volume, const char* eluate, const char* scintillant,
                              const char* raw) {
        const QString path = dir.filePath(QStringLiteral("values%1.Measurement").arg(++files));
        testsupport::writeTextFile(path, QStringLiteral(R"({"format": "laura-store", "version": 1,
            "methods": [{"runLength": %1, "values": {"Cell Volume": "%2"},
                         "eluateFlowRate": %3, "scintillantFlowRate": %4}],
            "channels": [{"name": "Radio", "radio": true, "raw": [%5]}]})")
                                             .arg(runLength, volume, eluate, scintillant, raw));
        return path;
    };
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {store("-600", "500 µl", "1", "3", "1"), "its run length (-600 s) is not a positive number"},
        {store("0", "500 µl", "1", "3", "1"), "its run length (0 s) is not a positive number"},
        {store("60", "500 µl", "-1", "3", "1"), "its eluate flow rate (-1) is negative or not a number"},
        {store("60", "500 µl", "1", "-3", "1"), "its scintillant flow rate (-3) is negative or not a number"},
        {store("60", "500 µl", "1e308", "1e308", "1"),
         "its flow rates (1e+308 and 1e+308) add up beyond the range "
         "of a number"},
        {store("60", "500 µl", "1", "1e308", "1"),
         "raw value 0 of channel 'Radio' (1) gives a count beyond the "
         "range of a count"},
        {store("60", "500 µl", "1", "3", "2, 1e308"),
         "raw value 1 of channel 'Radio' (1e+308) gives a count beyond "
         "the range of a count"},
        {store("60", "1e-320 µl", "1", "3", "1"),
         "raw value 0 of channel 'Radio' (1) gives a count beyond the range "
         "of a count"},
        {store("60", "500 µl", "1", "3", "5, -2"), "raw value 1 of channel 'Radio' (-2) is negative or not a number"},
    };
    for (const auto& c : cases) {
        Conversion conversion;
        convert(c.path, conversion);
        EXPECT_FALSE(conversion.ok) << c.reason.toStdString();
        EXPECT_EQ(conversion.log.problems(),
                  QStringList(QStringLiteral("Unable to compute counts for Laura file %1: %2").arg(c.path, c.reason)));
    }
    // Zero flow and zero raw values are possible readings, and the last point lies before the run's end.
    Conversion quiet;
    // Zero flows and zero raw values give zero counts. Two values over 1 minute give the times 0
    // and 0.5, so the last point lies before the end of the run.
    convert(store("60", "500 µl", "0", "0", "0, 0"), quiet);
    ASSERT_TRUE(quiet.ok);
    ASSERT_EQ(quiet.radio.traces().size(), 1u);
    EXPECT_EQ(pointsOf(quiet.radio.traces().front()), (Points{{0.0, 0.f}, {0.5, 0.f}}));
}

TEST(LauraRawConverter, TwoMethodsFail)
{
    // The store holds two methods, and the reader expects exactly one.
    Conversion c;
    convert(fixture("two_methods.Measurement"), c);
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.radio.traces().empty());
    // Server-level failures are debugging detail: the caller reports the failed conversion.
    EXPECT_EQ(c.log.at(kelt::log::DEBUG), QStringList("Expected 1 method, got 2"));
    EXPECT_TRUE(c.log.problems().isEmpty());
}

// An injected failure of each server call gives the text of that call, at debugging level.
TEST_F(LauraStoreFiles, AFailedServerCallNamesItsOperation)
{
    // Builds a failures object for one operation, using the code 0x80004005 unless another is
    // given.
    const auto failing = [](const char* operation, const char* code = "0x80004005") {
        return QStringLiteral(R"({"%1": {"code": "%2"}})").arg(QLatin1String(operation), QLatin1String(code));
    };
    const QString unknown = "IDISPATCH ERROR(code:Unknown HResult code value: 0x4005 %1)";
    const struct {
        QString path;
        QString message;
        size_t tracesKept;
    } cases[] = {
        {write("500", failing("load")), unknown.arg("Failed to load chromatogram from file"), 0},
        {write("500", failing("methodCount", "0x80040000")), "IDISPATCH ERROR(code:Success Failed to get method count)",
         0},
        {write("500", failing("method")), unknown.arg("Failed to get method"), 0},
        {write("500", "{}", failing("runLength")), unknown.arg("Failed to get run length"), 0},
        {write("500", "{}", failing("methodValue")), unknown.arg("Failed to get Method Value"), 0},
        {write("500", "{}", failing("eluateFlowRate")), unknown.arg("Failed to get eluate flow rate"), 0},
        {write("500", "{}", failing("scintillantFlowRate")), unknown.arg("Failed to get scintillant flow rate"), 0},
        {write("500", failing("channelCount")), unknown.arg("Failed to get Channel count"), 0},
        {write("500", failing("channel")), unknown.arg("Failed to get Channel"), 0},
        {write("500", "{}", "{}", failing("isRadio")), unknown.arg("Failed to check if channel is radio"), 0},
        {write("500", "{}", "{}", failing("name")), unknown.arg("Failed to get Channel name"), 0},
        {write("500", "{}", "{}", failing("rawDataCount")), unknown.arg("Failed to get Raw data count"), 0},
        {write("500", "{}", "{}", failing("rawDataValue", "0x8007000e")),
         "IDISPATCH ERROR(code:Unknown HResult code value: 0xe Failed to get Channel)", 0},
        // the second radio channel fails on its second value: the first trace stays
        {fixture("injected_failure.Measurement"), unknown.arg("Failed to get Channel"), 1},
    };
    for (const auto& c : cases) {
        Conversion conversion;
        convert(c.path, conversion);
        EXPECT_FALSE(conversion.ok) << c.message.toStdString();
        EXPECT_EQ(conversion.log.at(kelt::log::DEBUG), QStringList(c.message));
        EXPECT_TRUE(conversion.log.problems().isEmpty()) << conversion.log.problems().join('\n').toStdString();
        EXPECT_EQ(conversion.radio.traces().size(), c.tracesKept) << c.message.toStdString();
    }
}

// The fixture's first radio channel is read in full before the second one fails, and its trace is
// kept.
TEST(LauraRawConverter, TracesAppendedBeforeAFailureStay)
{
    Conversion c;
    convert(fixture("injected_failure.Measurement"), c);
    EXPECT_FALSE(c.ok);
    ASSERT_EQ(c.radio.traces().size(), 1u);
    EXPECT_EQ(c.radio.traces().front().name(), "Radio 1");
    EXPECT_EQ(pointsOf(c.radio.traces().front()), (Points{{0.0, 800.f}, {5.0, 1600.f}}));
}

// A file of the Laura software itself, or none at all, is "not loaded": the stand-in says why as an
// error, then the reader's own message follows at debugging level.
TEST(LauraRawConverter, FilesThatAreNotStoresFailWithTheReason)
{
    const QString vendor = fixture("vendor.Measurement");
    const QString csv = fixture("comma.csv");
    const QString missing = testsupport::testDataDir() + "/radio/absent.Measurement";
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {vendor,
         "it is not a Laura store (a JSON file described in docs/internals/laura-store.md); measurement files written "
         "by "
         "the Laura software can only be read through the Laura COM server, which this build does not have"},
        {csv, "it is not a Laura store"},
        {missing, "it cannot be opened"},
    };
    for (const auto& c : cases) {
        Conversion conversion;
        convert(c.path, conversion);
        EXPECT_FALSE(conversion.ok);
        EXPECT_TRUE(conversion.radio.traces().empty());
        const QStringList problems = conversion.log.problems();
        ASSERT_EQ(problems.size(), 1);
        // Only the start is compared, since the logged reason may go on after the expected text.
        EXPECT_TRUE(problems[0].startsWith(QStringLiteral("Unable to load Laura file '%1': %2").arg(c.path, c.reason)))
            << problems[0].toStdString();
        // After the error, the reader's own open failure is logged at debugging level.
        EXPECT_EQ(conversion.log.at(kelt::log::DEBUG),
                  QStringList(QStringLiteral("Unable to open file %1").arg(c.path)));
    }
}

}  // namespace
