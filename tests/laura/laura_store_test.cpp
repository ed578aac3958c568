// The Laura store format: what a valid store holds once parsed, and how a bad one is reported.
#include "platform/laura/laura_store.h"

#include <gtest/gtest.h>

using namespace laura;

namespace {

// The smallest store that parses with Header::Required: a header, one method with its three
// required numbers, and no channels.
const QByteArray minimalStore = R"({
  "format": "laura-store", "version": 1,
  "methods": [{"runLength": 600, "eluateFlowRate": 1, "scintillantFlowRate": 3}],
  "channels": []
})";

// Parses `text` expecting a refusal and returns the error. It uses EXPECT because it returns a
// value, and it defaults to Header::Required as a store file would.
QString errorOf(const QByteArray& text, Header header = Header::Required)
{
    QString error;
    const auto store = parseStore(text, header, error);
    EXPECT_FALSE(store.has_value()) << text.toStdString();
    return error;
}

TEST(LauraStore, ParsesMethodsChannelsAndFailures)
{
    QString error;
    // Codes appear in three forms: a hex text, hex with an uppercase "0X" prefix, and a negative
    // decimal number. Failures also appear at all three levels: top, method and channel.
    const auto store = parseStore(R"({
      "format": "laura-store", "version": 1,
      "methods": [{"runLength": 1200.5, "values": {"Cell Volume": "500 µl", "Other": ""},
                   "eluateFlowRate": 1.5, "scintillantFlowRate": 3.25,
                   "failures": {"runLength": {"code": "0x80004005"}}}],
      "channels": [{"name": "UV 254", "radio": false, "raw": []},
                   {"name": "Radio β", "radio": true, "raw": [1, 2.5, -3],
                    "failures": {"rawDataValue": {"code": -2147024809, "index": 2}}}],
      "failures": {"channel": {"code": "0x80040000", "index": 1}, "methodCount": {"code": "0X8000FFFF"}}
    })",
                                  Header::Required, error);
    ASSERT_TRUE(store) << error.toStdString();

    ASSERT_EQ(store->methods.size(), 1u);
    const MethodRecord& method = store->methods[0];
    EXPECT_EQ(method.runLength, 1200.5);
    EXPECT_EQ(method.eluateFlowRate, 1.5);
    EXPECT_EQ(method.scintillantFlowRate, 3.25);
    ASSERT_EQ(method.values.size(), 2u);
    // Method values are keyed by UTF-16 text and are compared as QString so that "µ" can be
    // written as UTF-8.
    EXPECT_EQ(QString::fromStdU16String(method.values.at(u"Cell Volume")), QString::fromUtf8("500 µl"));
    ASSERT_NE(findFailure(method.failures, Operation::RunLength), nullptr);
    EXPECT_EQ(findFailure(method.failures, Operation::RunLength)->code, static_cast<HRESULT>(0x80004005u));

    ASSERT_EQ(store->channels.size(), 2u);
    EXPECT_FALSE(store->channels[0].radio);
    EXPECT_TRUE(store->channels[0].raw.empty());
    EXPECT_EQ(QString::fromStdU16String(store->channels[1].name), QString::fromUtf8("Radio β"));
    EXPECT_TRUE(store->channels[1].radio);
    EXPECT_EQ(store->channels[1].raw, (std::vector<double>{1, 2.5, -3}));

    // A failure with an index applies to that index only; without one, to every call.
    const Failures& rawFailures = store->channels[1].failures;
    EXPECT_EQ(findFailure(rawFailures, Operation::RawDataValue, 1), nullptr);
    ASSERT_NE(findFailure(rawFailures, Operation::RawDataValue, 2), nullptr);
    // The decimal code -2147024809 is read as a 32-bit pattern: 2^32 − 2147024809 = 2147942487,
    // which is 0x80070057.
    EXPECT_EQ(findFailure(rawFailures, Operation::RawDataValue, 2)->code, static_cast<HRESULT>(0x80070057u));
    // The top-level channel failure has index 1, so index 0 finds nothing.
    EXPECT_EQ(findFailure(store->failures, Operation::Channel, 0), nullptr);
    EXPECT_EQ(findFailure(store->failures, Operation::Channel, 1)->code, static_cast<HRESULT>(0x80040000u));
    // Asking without an index finds the methodCount failure, which itself has no index and so
    // applies to every call.
    EXPECT_EQ(findFailure(store->failures, Operation::MethodCount)->code, static_cast<HRESULT>(0x8000FFFFu));
    // An operation the store does not list has no failure.
    EXPECT_EQ(findFailure(store->failures, Operation::Load), nullptr);
}

TEST(LauraStore, HeaderIsRequiredInAStoreAndOptionalInADescription)
{
    const QByteArray withoutHeader = R"({"methods": [], "channels": []})";
    QString error;
    EXPECT_TRUE(parseStore(withoutHeader, Header::Optional, error)) << error.toStdString();
    // The same text without a header is refused under the default Header::Required, and the error
    // names the missing format.
    EXPECT_NE(errorOf(withoutHeader).indexOf("\"format\" must be \"laura-store\""), -1);
    EXPECT_NE(errorOf(R"({"format": "laura-store", "version": 2, "methods": [], "channels": []})")
                  .indexOf("store version is not supported"),
              -1);
    // A header that is given must be right even where it may be left out.
    EXPECT_NE(errorOf(R"({"format": "other", "methods": [], "channels": []})", Header::Optional).indexOf("format"), -1);
}

TEST(LauraStore, AByteOrderMarkIsAccepted)
{
    QString error;
    // The three bytes are the UTF-8 byte order mark. A store that starts with one still parses.
    EXPECT_TRUE(parseStore("\xEF\xBB\xBF" + minimalStore, Header::Required, error)) << error.toStdString();
}

TEST(LauraStore, FilesThatAreNotJsonAreTakenForVendorMeasurements)
{
    // Binary data, a JSON array and empty text are all taken for a vendor measurement rather than
    // a broken store. The size 18 keeps the zero byte inside the first string.
    for (const QByteArray& text : {QByteArray("\x00\x01\x02LRA measurement", 18), QByteArray("[1, 2]"), QByteArray()}) {
        const QString error = errorOf(text);
        EXPECT_NE(error.indexOf("it is not a Laura store"), -1) << error.toStdString();
        EXPECT_NE(error.indexOf("Laura COM server"), -1) << error.toStdString();
    }
    // Text that starts like an object but is cut short is reported as bad JSON, not as a vendor
    // file.
    EXPECT_NE(errorOf("{\"methods\": [").indexOf("it is not valid JSON"), -1);
    // The strict parser's message is passed through with its offset. Offset 32 is the opening
    // quote of the second "methods": the first key and its value occupy 0..14, then ", " and
    // "channels": [] run up to 31.
    EXPECT_EQ(errorOf(R"({"methods": [], "channels": [], "methods": []})"),
              "it is not valid JSON: the key \"methods\" appears twice in one object at offset 32");
}

// Each case builds a full store with a valid header from its parts and checks that the error
// contains the expected text. Messages may go on, for example with the list of allowed members.
TEST(LauraStore, ErrorsNameTheFaultyMember)
{
    const struct {
        const char* methods;
        const char* channels;
        const char* extra;
        const char* error;
    } cases[] = {
        {R"([{"eluateFlowRate": 1, "scintillantFlowRate": 3}])", "[]", "", "methods[0].runLength is missing"},
        {R"([{"runLength": "10", "eluateFlowRate": 1, "scintillantFlowRate": 3}])", "[]", "",
         "methods[0].runLength must be a number"},
        {R"([{"runLength": 1, "eluateFlowRate": 1, "scintillantFlowRate": 3, "cellVolume": "5 ul"}])", "[]", "",
         "unknown member \"cellVolume\" in methods[0]"},
        {R"([{"runLength": 1, "eluateFlowRate": 1, "scintillantFlowRate": 3, "values": {"Cell Volume": 500}}])", "[]",
         "", "methods[0].values[\"Cell Volume\"] must be a text"},
        {"[]", R"([{"name": "a", "radio": true, "raw": [1, "x"]}])", "", "channels[0].raw[1] must be a number"},
        {"[]", R"([{"name": "a", "radio": 1, "raw": []}])", "", "channels[0].radio must be true or false"},
        {"[]", R"([{"name": "a", "radio": true}])", "", "channels[0].raw is missing"},
        {"[]", "{}", "", "channels must be an array"},
        {"[]", "[]", R"(, "failures": {"open": {"code": "0x80004005"}})",
         "failures.open is not an operation of the Laura server"},
        {"[]", "[]", R"(, "failures": {"runLength": {"code": "0x80004005"}})",
         "failures.runLength is not an operation of the top level (list it in the failures of a method)"},
        {"[]", "[]", R"(, "failures": {"load": {"code": "0x00000001"}})", "failures.load.code must be a failing code"},
        {"[]", "[]", R"(, "failures": {"load": {"code": 5}})", "failures.load.code must be a failing code"},
        {"[]", "[]", R"(, "failures": {"load": {"code": "E_FAIL"}})", "failures.load.code must be a hexadecimal code"},
        {"[]", "[]", R"(, "failures": {"load": {}})", "failures.load.code is missing"},
        {"[]", "[]", R"(, "failures": {"load": {"code": "0x80004005", "index": 1}})", "failures.load takes no index"},
        {"[]", "[]", R"(, "failures": {"channel": {"code": "0x80004005", "index": -1}})",
         "failures.channel.index must be a whole number of at least 0"},
        {"[]", "[]", R"(, "comment": "x")", "unknown member \"comment\" (allowed:"},
    };
    for (const auto& c : cases) {
        // `extra` is placed after the channels and before the closing brace, which is why each
        // non-empty `extra` begins with a comma.
        const QByteArray text = QByteArray(R"({"format": "laura-store", "version": 1, "methods": )") + c.methods +
                                ", \"channels\": " + c.channels + c.extra + "}";
        const QString error = errorOf(text);
        EXPECT_NE(error.indexOf(QString::fromUtf8(c.error)), -1)
            << "expected: " << c.error << "\ngot: " << error.toStdString();
    }
}

}  // namespace
