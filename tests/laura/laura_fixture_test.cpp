// ventrel-fixture laura: a description becomes a store the stand-in loads; faulty descriptions and
// names are refused with the place at fault.
#include "platform/laura/laura_chromatogram.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace laura;

namespace {

// Runs the ventrel-fixture tool with the "laura" sub-command placed before the given arguments,
// and returns its exit status and error output.
testsupport::ProcessResult fixtureTool(const QStringList& arguments)
{
    return testsupport::runProgram(testsupport::toolPath("ventrel-fixture"), QStringList{"laura"} + arguments);
}

TEST(LauraFixture, WritesAStoreTheStandInLoads)
{
    QTemporaryDir dir;
    const QString description = dir.filePath("run.json");
    const QString store = dir.filePath("run.Measurement");
    // QString::fromUtf8 keeps "µ" intact from the UTF-8 literal. The channel's failure is indexed,
    // so only raw value 1 is meant to fail once the store is loaded.
    testsupport::writeTextFile(description, QString::fromUtf8(R"({
      "methods": [{"runLength": 90.25, "values": {"Cell Volume": "500 µl"},
                   "eluateFlowRate": 0.1, "scintillantFlowRate": 0.3}],
      "channels": [{"name": "Radio", "radio": true, "raw": [1.5, 2e-7],
                    "failures": {"rawDataValue": {"code": "0x80004005", "index": 1}}}]
    })"));
    // The arguments are the description first and the output store second.
    const auto result = fixtureTool({description, store});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    // A successful run writes nothing to the error output.
    EXPECT_TRUE(result.err.isEmpty()) << result.err.toStdString();

    std::unique_ptr<Chromatogram> chromatogram;
    ASSERT_EQ(createChromatogram(chromatogram), resultOk);
    VariantBool loaded = variantFalse;
    ASSERT_EQ(chromatogram->loadFromFile(store.toStdU16String(), loaded), resultOk);
    ASSERT_EQ(loaded, variantTrue);
    std::unique_ptr<Method> method;
    ASSERT_EQ(chromatogram->method(0, method), resultOk);
    double value = 0;
    EXPECT_EQ(method->runLength(value), resultOk);
    EXPECT_EQ(value, 90.25);
    EXPECT_EQ(method->eluateFlowRate(value), resultOk);
    EXPECT_EQ(value, 0.1);  // numbers are written so that they read back exactly
    std::u16string text;
    EXPECT_EQ(method->methodValue(u"Cell Volume", text), resultOk);
    EXPECT_EQ(text, u"500 µl");
    std::unique_ptr<Channel> channel;
    ASSERT_EQ(chromatogram->channel(0, channel), resultOk);
    EXPECT_EQ(channel->rawDataValue(0, value), resultOk);
    EXPECT_EQ(value, 1.5);
    // The failure listed in the description is carried into the written store with its index and
    // code.
    EXPECT_EQ(channel->rawDataValue(1, value), static_cast<HRESULT>(0x80004005u));
}

TEST(LauraFixture, RefusesFaultyDescriptionsAndNames)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.json");
    testsupport::writeTextFile(good, R"({"methods": [], "channels": []})");
    const QString faulty = dir.filePath("faulty.json");
    // The second raw value is null, so the description parses as JSON but fails the member check
    // on that one element.
    testsupport::writeTextFile(faulty,
                               R"({"methods": [], "channels": [{"name": "R", "radio": true, "raw": [1, null]}]})");
    const QString notJson = dir.filePath("notjson.json");
    // This text is not JSON at all, which gives a different error from a bad member.
    testsupport::writeTextFile(notJson, "methods:");
    const struct {
        QStringList arguments;
        int status;
        QString error;
    } cases[] = {
        {{faulty, dir.filePath("a.Measurement")},
         1,
         "ventrel-fixture laura: " + faulty + ": channels[0].raw[1] must be a number"},
        {{notJson, dir.filePath("b.Measurement")}, 1, "ventrel-fixture laura: " + notJson + ": not valid JSON"},
        {{good, dir.filePath("c.json")},
         1,
         "ventrel-fixture laura: " + dir.filePath("c.json") + ": the name must end in .Measurement or .measurement"},
        {{good}, 2, "usage: ventrel-fixture laura DESCRIPTION.json OUT.Measurement"},
    };
    // Errors start with the tool name and the file at fault. Usage errors exit with 2 and faulty
    // input with 1.
    for (const auto& c : cases) {
        const auto result = fixtureTool(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.join(' ').toStdString();
        // startsWith is used because the tool may append more after the expected text.
        EXPECT_TRUE(result.err.startsWith(c.error)) << result.err.toStdString();
        // For two-argument cases, the output path must not exist afterwards: a refused description
        // produces no store file.
        if (c.arguments.size() == 2) {
            EXPECT_FALSE(QFileInfo::exists(c.arguments[1])) << "written despite the error";
        }
    }
}

}  // namespace
