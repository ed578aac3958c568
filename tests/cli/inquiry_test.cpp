// A run without an output path only reports the acquisition device of its input: Thermo raw files are
// opened for their instrument model, every other kind of input is known by its name alone.
#include "conversion_support.h"
#include "support/qt_printers.h"
#include "vemo/thermo_store_fixture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include <vector>

namespace {

using conversion::describe;

struct Case {
    QString input;
    int status;
    // Only the tail of the log is compared, so earlier lines such as the version and echo are
    // free.
    QStringList lines;  // the run's last log lines
};

// Runs an inquiry of `input` in `dir` at verbosity 2 (information shown) and checks its end.
void expectInquiry(const QTemporaryDir& dir, const Case& c)
{
    SCOPED_TRACE(c.input.toStdString());
    // No output path is given, so the run only inquires; verbosity 2 lets the INFO device line
    // through.
    const auto run = conversion::ventrel({"-v", "2", c.input}, dir.path());
    EXPECT_EQ(run.status, c.status) << describe(run);
    EXPECT_EQ(run.log.mid(run.log.size() - c.lines.size()), c.lines);
    // entryList(QDir::Files) lists plain files only, and filter() keeps any name containing ".db".
    // An empty list means no document was written.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).filter(".db"), QStringList()) << "nothing is written";
}

TEST(Inquiry, ThermoRawFilesReportTheDeviceOfTheirInstrumentModel)
{
    QTemporaryDir dir;
    // Each number is written as the store's instrument_model, paired with the device line expected
    // for it. The last case gets a warning and a default device.
    const std::vector<std::pair<int, Case>> cases{
        {8, {"orbitrap.raw", 0, {"[INFO] Acquisition device:Thermo Orbitrap"}}},
        {5, {"trap.RAW", 0, {"[INFO] Acquisition device:Thermo Ion-Trap"}}},
        {25, {"qtof.raw", 0, {"[INFO] Acquisition device:Waters Q-TOF"}}},
        {0,
         {"unknown.raw",
          0,
          {"[WARNING] Unexpected acquisition device, setting device to ORBITRAP",
           "[INFO] Acquisition device:Thermo Orbitrap"}}},
    };
    // All stores are built in one shared directory, each under its own input name, and each is
    // inquired right after it is built.
    for (const auto& [model, c] : cases) {
        const auto built =
            ThermoStoreFixture::build(QString(R"({"instrument_model": %1})").arg(model), dir.filePath(c.input));
        ASSERT_EQ(built.status, 0) << built.err.toStdString();
        expectInquiry(dir, c);
    }
}

TEST(Inquiry, OtherInputsAreKnownByTheirNameOrRefused)
{
    QTemporaryDir dir;
    // Placeholder contents that are never parsed: the inquiry judges these inputs by name and
    // layout, except the .raw file, which is opened and refused.
    for (const char* file : {"waters.raw/_FUNC001.DAT", "x.RAW/_FUNC001.DAT", "text.raw", "run.TXT"})
        testsupport::writeTextFile(dir.filePath(file), "not read");
    const QStringList thermoFailure{"[ERROR] Error during input file inquiry",
                                    "[ERROR] Error during XCalibur Raw file inquiry"};
    // A trailing slash gives the same result as none. A lower-case .txt is accepted with an empty
    // device while .TXT is refused, and an upper-case .RAW directory is unknown.
    const std::vector<Case> cases{
        {"waters.raw", 0, {"[INFO] Acquisition device:Waters Q-TOF"}},
        {"waters.raw/", 0, {"[INFO] Acquisition device:Waters Q-TOF"}},
        {"export.txt", 0, {"[INFO] Acquisition device:"}},
        {"run.TXT",
         1,
         {"[ERROR] MassLynx Text file not supported yet", "[ERROR] Error during MassLynx text file inquiry"}},
        {"run.xyz", 1, {"[ERROR] Unknown file-format extension for file: run.xyz"}},
        {"x.RAW", 1, {"[ERROR] Unknown file-format extension for file: x.RAW"}},
        {"text.raw", 1,
         QStringList{"[ERROR] vemo exception: text.raw is neither a Thermo raw file nor a substitute store "
                     "(docs/internals/thermo-store.md)"} +
             thermoFailure},
        {"missing.raw", 1,
         QStringList{"[ERROR] vemo exception: Unable to open Thermo raw file missing.raw: No such file or directory"} +
             thermoFailure},
    };
    for (const Case& c : cases)
        expectInquiry(dir, c);
}

}  // namespace
