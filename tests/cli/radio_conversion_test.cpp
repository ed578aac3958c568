// Radio traces attached with -M to an Xcalibur text conversion and read back from the document's radio
// tables; radio files that cannot be read fail the whole conversion before anything is written.
#include "conversion_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

using conversion::describe;
using conversion::ventrel;
using testsupport::queryRows;

QString radioFixture(const QString& name)
{
    return testsupport::testDataDir() + "/radio/" + name;
}

class RadioConversion : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        output = dir.filePath("out.db");
        // A small Xcalibur export with distinct scan indexes (see the Xcalibur tests).
        input = dir.filePath("run.txt");
        testsupport::writeTextFile(input,
                                   "RunHeaderInfo\nacqui_file = C:\\data\\run07\n"
                                   "ScanHeader # 1\nstart_time = 0.5, end_time = 0.0\nPrecursor Mass = \n"
                                   "Packet # 0, intensity = 10, mass/position = 500.5\n"
                                   "ScanHeader # 2\nstart_time = 1.5, end_time = 0.0\n"
                                   "Packet # 0, intensity = 20, mass/position = 600.5\n");
    }
    conversion::Run convertWith(const QString& measurement)
    {
        return ventrel({"-v", "3", "-m", "DDS", "-M", measurement, input, output}, dir.path());
    }

    QTemporaryDir dir;
    QString input;
    QString output;
};

TEST_F(RadioConversion, TracesReadFromTextAndLauraFiles)
{
    struct Case {
        QString file;
        QStringList traces;  // "trace name|time|cpm", times with 4 decimals
    };
    const std::vector<Case> cases{
        {"comma.csv", {"Undefined|1.5000|200.0", "Undefined|2.0000|300.0", "Undefined|2.5000|250.0"}},
        // "2:3" is 2 min 30 s, "2:03" 2 min 3 s; points are stored in time order.
        {"tab.txt", {"Undefined|1.5000|200.0", "Undefined|2.0500|400.0", "Undefined|2.5000|300.0"}},
        {"space.txt", {"Undefined|1.5000|200.0", "Undefined|2.5000|250.0"}},
        {"minutes_seconds.csv", {"Undefined|0.8333|50.0", "Undefined|2.0500|200.0", "Undefined|2.5000|100.0"}},
        // A time that is no number and has no ':' reads as 0.
        {"text_time.csv", {"Undefined|0.0000|10.0", "Undefined|1.0000|20.0"}},
        // Cell volume "500 µl" = 0.5; counts (3 + 1) × raw / 0.5 over the 10 minutes of the run; the
        // channels that are not radio channels are skipped.
        {"cell_volume_500ul.Measurement",
         {"Radio 1|0.0000|800.0", "Radio 1|2.5000|1600.0", "Radio 1|5.0000|400.0", "Radio 1|7.5000|0.0",
          "Radio 2|0.0000|80.0", "Radio 2|5.0000|160.0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString measurement = radioFixture(c.file);
        const auto run = convertWith(measurement);
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_TRUE(run.problems().isEmpty()) << describe(run);
        EXPECT_EQ(queryRows(output,
                            "SELECT r.acquisition_id, r.name, a.name FROM radio_acquisitions r "
                            "JOIN acquisitions a ON a.id = r.acquisition_id"),
                  QStringList{"1|" + measurement + "|run07"});
        EXPECT_EQ(queryRows(output,
                            "SELECT c.name, printf('%.4f', d.time), d.cpm FROM radio_chromatogram_data d "
                            "JOIN radio_chromatograms c ON c.id = d.radio_chromatogram_id ORDER BY d.id"),
                  c.traces);
        // The MS data is there too.
        EXPECT_EQ(queryRows(output, "SELECT scan_index FROM scans ORDER BY id"), (QStringList{"1", "2"}));
    }
}

TEST_F(RadioConversion, UnreadableRadioFilesFailTheConversion)
{
    struct Case {
        QString file;
        QStringList readerMessages;  // what the reader itself logs, before the driver's two messages
    };
    const QString missing = dir.filePath("missing.Measurement");
    const std::vector<Case> cases{
        // Column titles are read as data: the count column fails.
        {radioFixture("titles.csv"), {"[ERROR] Unable to convert count to number: 'Counts'"}},
        {radioFixture("two_commas.csv"),
         {"[ERROR] Unable to find column separator for line '1.5,200,3'", "[WARNING] empty values",
          "[ERROR] Unable to process CSV file: '" + radioFixture("two_commas.csv") + "'"}},
        // The Laura server's own failures are details for debugging.
        {radioFixture("two_methods.Measurement"), {"[DEBUG] Expected 1 method, got 2"}},
        {radioFixture("injected_failure.Measurement"),
         {"[DEBUG] IDISPATCH ERROR(code:Unknown HResult code value: 0x4005 Failed to get Channel)"}},
        {radioFixture("zero_cell_volume.Measurement"),
         {"[ERROR] Unable to compute counts for Laura file " + radioFixture("zero_cell_volume.Measurement") +
          ": its method value \"Cell Volume\" ('') does not start with a positive number"}},
        {missing, {"[DEBUG] Unable to open file " + missing}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const auto run = convertWith(c.file);
        EXPECT_EQ(run.status, 1) << describe(run);
        for (const QString& line : c.readerMessages)
            EXPECT_TRUE(run.logged(line)) << line.toStdString() << "\n" << describe(run);
        ASSERT_GE(run.problems().size(), 2);
        EXPECT_EQ(run.problems().mid(run.problems().size() - 2),
                  (QStringList{"[ERROR] Error during radio measurement file conversion",
                               "[ERROR] Error during Xcalibur text file conversion"}));
        EXPECT_FALSE(QFileInfo::exists(output));
    }
}

TEST_F(RadioConversion, VendorMeasurementFileIsRefusedWithAReason)
{
    const auto run = convertWith(radioFixture("vendor.Measurement"));
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.problems().size(), 3) << describe(run);
    EXPECT_TRUE(run.problems()[0].startsWith("[ERROR] Unable to load Laura file '" +
                                             radioFixture("vendor.Measurement") + "': it is not a Laura store"))
        << run.problems()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(output));
}

}  // namespace
