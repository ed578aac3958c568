// ventrel-fixture thermo: descriptions the library could not read back are refused with their place,
// and nothing is left at the output path.
#include "thermo_store_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

TEST(ThermoFixtureTool, UnreadableDescriptionsAreRefusedWithTheirPlace)
{
    // Each case holds one fault; the expected message is matched as the end of standard error
    // after the tool's prefix.
    struct Case {
        const char* json;
        const char* message;  // after "ventrel-fixture thermo: <description>: "
    };
    // Messages name the place in the description, e.g. ms_scans[1], and the scan counted from 1,
    // so that entry is "MS scan 2".
    const Case cases[] = {
        {R"({"ms_scan": []})",
         "unknown key 'ms_scan' (expected one of: comment, instrument_model, ms_scans, uv_scans, analog, failures)"},
        {R"({"ms_scans": [{"rt": 1}]})", "ms_scans[0]: needs the MS level (\"level\")"},
        {R"({"ms_scans": [{"level": 1, "mz": [1, 2], "intensity": [3]}]})",
         "ms_scans[0]: MS scan 1: 2 m/z values but 1 intensities"},
        {R"({"ms_scans": [null, {"level": 1, "centroids": {"mz": [1], "intensity": [2]}}]})",
         "ms_scans[1]: MS scan 2 holds peaks already; centroids go with profile scans only"},
        {R"({"ms_scans": [{"level": 1.5}]})", "ms_scans[0].level: expected a whole number"},
        {R"({"uv_scans": [{"time": 1, "points": [[200]]}]})",
         "uv_scans[0].points[0]: expected two numbers [low, high]"},
        {R"({"analog": [{"channel": 1}, {"channel": 1}]})", "analog[1]: analog channel 1 is given twice"},
        {R"({"failures": [{"operation": "read", "message": "x"}]})",
         "failures[0]: unknown operation 'read' (expected open, ms_scan, uv_scan or analog_trace)"},
    };
    // Every case writes to the same path in one temporary folder, which is removed with dir at the
    // end.
    QTemporaryDir dir;
    const QString out = dir.filePath("run.raw");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const testsupport::ProcessResult result = ThermoStoreFixture::build(c.json, out);
        // The tool must exit with status 1 for each refused description.
        EXPECT_EQ(result.status, 1);
        const QString err = result.err.trimmed();
        EXPECT_TRUE(err.startsWith("ventrel-fixture thermo: ") && err.endsWith(QString(": ") + c.message))
            << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out));
        // The folder must hold no file at all, so no temporary file is left beside the output
        // either.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList()) << "no partial file is left";
    }
}

}  // namespace
