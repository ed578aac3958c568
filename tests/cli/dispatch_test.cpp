// The dispatch of an input to its reader, end to end: for each kind of input the exit status, the
// messages a user sees and whether an output was written; then the output options (-o TXT, -a, -i)
// and the refusal to write the output over an input.
#include "conversion_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <vector>

namespace {

using conversion::describe;
using conversion::ventrel;
using testsupport::queryRows;
using testsupport::queryValue;

// Builds the path of a CSV file under the shared test data directory. SetUp copies it into the
// work directory, so no run ever writes next to the shared file.
QString csvFixture(const QString& name)
{
    return testsupport::testDataDir() + "/csv/" + name;
}

// Reads a whole file for byte comparison. A file that cannot be opened gives a fixed marker rather
// than an empty array, so it compares unequal to any real content, though two failed reads compare
// equal.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Gives each test a fresh temporary work directory. Runs start in it, so inputs and outputs are
// named relative to it.
class Dispatch : public testing::Test {
protected:
    void SetUp() override
    {
        // Every later step writes into the directory, so an invalid one stops the test here
        // instead of failing each case for an unrelated reason.
        ASSERT_TRUE(dir.isValid());
        QDir work(dir.path());
        // Placeholder files whose text is never meant to be parsed. Each one exercises dispatch by
        // its name or by the directory that holds it: an unknown extension, a .d directory with a
        // tdf file, .raw directories with function or mobility data files, and an upper-case .RAW
        // directory.
        for (const char* file : {"run.xyz", "run.TXT", "run.mzXML", "run.raw", "tims.d/analysis.tdf",
                                 "waters.raw/_FUNC001.DAT", "mobility.raw/_FUNC001.CDT", "x.RAW/_FUNC001.DAT"})
            testsupport::writeTextFile(dir.filePath(file), "not read");
        // A .d directory with no acquisition file inside, for the case that names the two files it
        // looked for.
        ASSERT_TRUE(work.mkpath("empty.d"));
        // A box whose minMZ equals its maxMZ; the case below expects the reader to reject it with
        // "Invalid box size: 500 500".
        testsupport::writeTextFile(dir.filePath("boxes.json"),
                                   R"({"PeaksBoundaries": [{"minMZ": 500, "maxMZ": 500, "ScanGroup": 1}]})");
        // A copy, so the refusal test can compare the input's bytes before and after without
        // touching the shared data.
        ASSERT_TRUE(QFile::copy(csvFixture("profile_spectra.csv"), dir.filePath("run.csv")));
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // QTemporaryDir removes itself and its content when the fixture is destroyed, so no test sees
    // another's files.
    QTemporaryDir dir;
};

// Every case must fail, and its output must not exist afterwards, not even as a partial document.
TEST_F(Dispatch, InputsThatAreNotConvertedEndWithTheirMessagesAndNoOutput)
{
    struct Case {
        const char* name;
        QStringList args;  // the output "out.db" is appended
        // Expected exit status: 1 for a reported error, 2 only for the case that ends in a
        // critical abort.
        int status;
        // The expected problem lines, compared as a whole list, so an extra, missing or reordered
        // message fails the case.
        QStringList problems;
    };
    // A failing reader reports its own message first, followed by the context lines of each level
    // it passed through. The lower-case .raw directory is dispatched, but the upper-case x.RAW
    // directory is not; a .raw that is a plain file goes to the raw-file reader instead.
    const std::vector<Case> cases{
        {"unknown extension", {"run.xyz"}, 1, {"[ERROR] Unknown file-format extension for file: run.xyz"}},
        {"MassLynx text",
         {"run.TXT"},
         1,
         {"[ERROR] MassLynx Text file not supported yet", "[ERROR] Error during MassLynx text file conversion"}},
        {"mzXML", {"run.mzXML"}, 1, {"[ERROR] MZXML not supported", "[ERROR] Error during mzXML file conversion"}},
        {"unsupported radio file",
         {"-m", "DDS", "-M", "trace.dat", "run.csv"},
         1,
         {"[ERROR] Unsupported radio measurement file"}},
        {"bad bounding-box file",
         {"-m", "DDS", "-b", "boxes.json", "run.csv"},
         1,
         {"[ERROR] Unable to parse bounding box file: boxes.json 'Invalid box size: 500 500'"}},
        {"missing bounding-box file",
         {"-m", "DDS", "-b", "none.json", "run.csv"},
         1,
         {"[ERROR] Unable to parse bounding box file: none.json 'Unable to open file'"}},
        {".d without acquisition",
         {"empty.d"},
         1,
         {"[ERROR] No Bruker acquisition (analysis.baf or analysis.tdf) in: empty.d"}},
        {".RAW directory", {"x.RAW"}, 1, {"[ERROR] Unknown file-format extension for file: x.RAW"}},
        {"Thermo raw file",
         {"run.raw"},
         1,
         {"[ERROR] vemo exception: run.raw is neither a Thermo raw file nor a substitute store "
          "(docs/internals/thermo-store.md)",
          "[ERROR] Error during input file conversion", "[ERROR] Error during XCalibur Raw file conversion"}},
        {"Waters raw directory without mode", {"waters.raw"}, 2, {"[CRITICAL] ABORT(Unexpected acquisition mode)"}},
        {"Waters raw directory written by MassLynx",
         {"-m", "DDS", "waters.raw"},
         1,
         {"[ERROR] MassLynxRawException: MassLynx raw directory waters.raw has no substitute store "
          "ventrel-masslynx.sqlite: it holds files written by MassLynx itself, which only the Waters MassLynx "
          "library reads, and this build does not include that library; convert an exported copy, or write a "
          "readable directory with: ventrel-fixture masslynx DESCRIPTION.json OUT.raw",
          "[ERROR] Error during input file conversion", "[ERROR] Error during MassLynx raw directory conversion"}},
        {"Waters raw directory, manual mode",
         {"-m", "MANUAL", "waters.raw"},
         1,
         {"[ERROR] Unexpected Acquisition mode: MANUAL", "[ERROR] Error during MassLynx raw directory conversion"}},
        {"ion mobility in DDS mode",
         {"-m", "DDS", "mobility.raw"},
         1,
         {"[ERROR] Unexpected Acquisition mode: DDS", "[ERROR] Error during MassLynx raw directory conversion"}},
        {"ion mobility without a store",
         {"-m", "MSE", "mobility.raw"},
         1,
         {"[ERROR] MassLynx raw directory mobility.raw has no substitute store ventrel-masslynx.sqlite; write one "
          "with: ventrel-fixture masslynx DESCRIPTION.json mobility.raw",
          "[ERROR] Error during input file conversion", "[ERROR] Error during MassLynx raw directory conversion"}},
        {"UNIFI in MRM mode",
         {"-m", "MRM", "-U", "id:42", "run.csv"},
         1,
         {"[ERROR] Unexpected Acquisition mode: MRM", "[ERROR] Error during Unifi sample result conversion"}},
        {"CSV without mode",
         {"run.csv"},
         1,
         {"[ERROR] Only accept DDS mode", "[ERROR] Error during input file conversion",
          "[ERROR] Error during CSV file conversion"}},
        {"missing CSV file",
         {"-m", "DDS", "missing.csv"},
         1,
         {"[ERROR] Unable to open file missing.csv", "[ERROR] Error during input file conversion",
          "[ERROR] Error during CSV file conversion"}},
    };
    // All cases share one work directory. They stay independent only because none of them leaves
    // an output behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output name is appended last, so each case's arguments end with its input.
        const auto run = ventrel(c.args + QStringList{"out.db"}, dir.path());
        EXPECT_EQ(run.status, c.status) << describe(run);
        EXPECT_EQ(run.problems(), c.problems);
        EXPECT_FALSE(QFileInfo::exists(path("out.db")));
        // Removes whatever a wrongly succeeding case wrote, so the next case's existence check is
        // not polluted.
        QFile::remove(path("out.db"));
    }
}

// The placeholder analysis.tdf is not a readable database. The exact reader message is not pinned,
// only that it names the file and is followed by two context lines.
TEST_F(Dispatch, BrukerTdfFileThatCannotBeReadFailsWithTheRowMessage)
{
    const auto run = ventrel({"tims.d", "out.db"}, dir.path());
    EXPECT_EQ(run.status, 1) << describe(run);
    // At least one reader message plus two context lines. Checking the count first keeps the
    // indexing and the mid() below in range.
    ASSERT_GE(run.problems().size(), 3) << describe(run);
    EXPECT_TRUE(run.problems()[0].contains("tims.d/analysis.tdf")) << describe(run);
    // mid(size - 2) keeps exactly the last two lines; with three problems, for example, it is
    // mid(1).
    EXPECT_EQ(
        run.problems().mid(run.problems().size() - 2),
        (QStringList{"[ERROR] Error during input file conversion", "[ERROR] Error during Bruker tdf file conversion"}));
    EXPECT_FALSE(QFileInfo::exists(path("out.db")));
}

// The output names the input by the same name, with a ./ prefix or by absolute path, with -a or
// with TXT output, and also when it names the radio measurement file.
TEST_F(Dispatch, OutputThatNamesTheInputIsRefusedAndTheInputKeptAsItWas)
{
    // Snapshot taken before any case, so each case is compared with the original bytes, not with
    // the previous case's result.
    const QByteArray before = bytesOf(path("run.csv"));
    const std::vector<QStringList> cases{
        {"-m", "DDS", "run.csv", "run.csv"},
        {"-m", "DDS", "run.csv", "./run.csv"},
        {"-m", "DDS", "-a", "run.csv", "run.csv"},
        {"-m", "DDS", "-o", "TXT", "run.csv", path("run.csv")},
        {"-m", "DDS", "-M", "run.csv", "run.txt", "run.csv"},  // nor a radio measurement file
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const auto run = ventrel(args, dir.path());
        EXPECT_EQ(run.status, 1) << describe(run);
        // Exactly one problem: the refusal is the whole report, with no reader message or context
        // line after it.
        ASSERT_EQ(run.problems().size(), 1) << describe(run);
        // The message quotes the output as it was given (args.last()), for example './run.csv' or
        // the absolute path; the form of the input that follows is not pinned.
        EXPECT_TRUE(run.problems()[0].startsWith("[ERROR] The output file '" + args.last() + "' is the input '"))
            << run.problems()[0].toStdString();
        EXPECT_TRUE(run.problems()[0].endsWith("' itself; choose another output file"));
        EXPECT_EQ(bytesOf(path("run.csv")), before);
    }
}

// The TXT dump is a plain-text header followed by the scan data, written in place of a SQLite
// document.
TEST_F(Dispatch, TextDumpWithOptionTXT)
{
    // An existing file is replaced, -a or not.
    testsupport::writeTextFile(path("dump.txt"), "old content\n");
    // -a is given on purpose: it does not keep the old text file, which is replaced all the same.
    const auto run = ventrel({"-m", "DDS", "-a", "-o", "TXT", "run.csv", "dump.txt"}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.problems().isEmpty());
    const QStringList lines = testsupport::readTextFile(path("dump.txt")).split('\n');
    // Guards the indexing below: ten header lines, the scan count and at least one more line.
    ASSERT_GE(lines.size(), 12);
    // The solution and device are empty because neither -s nor -d was given; the mode comes from
    // -m.
    EXPECT_EQ(lines.mid(0, 10),
              (QStringList{"name: run.csv", "solution: ", "device: ", "mode: DDS", "incubation time: 0",
                           "scan groups: 1", "id: 0", "type: DDS", "energy: 0", "scan chunks: 0"}));
    EXPECT_EQ(lines[10], "scans: 7");
    EXPECT_FALSE(lines.contains("old content"));
}

// Without -a an existing document is rebuilt from nothing; with -a a new acquisition is added to
// it.
TEST_F(Dispatch, AppendAddsASecondAcquisitionAndWithoutItTheDocumentIsReplaced)
{
    ASSERT_EQ(ventrel({"-m", "DDS", "-s", "SAMPLE", "run.csv", "out.db"}, dir.path()).status, 0);
    // Same input and mode, but a different solution, so the two acquisitions can be told apart in
    // the rows below.
    const auto appended = ventrel({"-a", "-m", "DDS", "-s", "BLANK", "run.csv", "out.db"}, dir.path());
    ASSERT_EQ(appended.status, 0) << describe(appended);
    EXPECT_EQ(queryRows(path("out.db"), "SELECT id, name, solution FROM acquisitions ORDER BY id"),
              (QStringList{"1|run.csv|SAMPLE", "2|run.csv|BLANK"}));
    // Each acquisition has its own scan group, and the eight scans of each point at it.
    EXPECT_EQ(
        queryRows(path("out.db"),
                  "SELECT g.acquisition_id, count(s.id) FROM scan_groups g JOIN scans s ON s.scan_group_id = g.id "
                  "GROUP BY g.id ORDER BY g.id"),
        (QStringList{"1|8", "2|8"}));

    // A third run without -a leaves one acquisition with id 1, so ids start again rather than
    // going on from 2.
    ASSERT_EQ(ventrel({"-m", "DDS", "-s", "BLANK", "run.csv", "out.db"}, dir.path()).status, 0);
    EXPECT_EQ(queryRows(path("out.db"), "SELECT id, solution FROM acquisitions"), QStringList{"1|BLANK"});
}

TEST_F(Dispatch, CustomInformationAndCompoundNames)
{
    // Each JSON key carries a list of values; Batch has two, so their order in the table can be
    // checked.
    testsupport::writeTextFile(path("info.json"), R"({"keys_values": [
        {"key": "Compound_Name", "values": ["paraxanthine"]},
        {"key": "Batch", "values": ["12", "13"]}]})");
    // Two -i options: pipe-separated key:value pairs, and a jsonfile: entry read relative to the
    // work directory. In the stored order, the compound names come first, last given first:
    // paraxanthine from the file, then theophylline, then caffeine. Batch 13 comes before 12, and
    // the remaining key follows.
    const auto run = ventrel({"-m", "DDS", "-i", "Compound_Name:caffeine|Operator:Ana|Compound_Name:theophylline", "-i",
                              "jsonfile:info.json", "run.csv", "out.db"},
                             dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    // Compound names first (the value given last first), then the other pairs in key order, the
    // value given last first among equal keys.
    EXPECT_EQ(queryRows(path("out.db"), "SELECT acquisition_id, key, value FROM acq_info ORDER BY id"),
              (QStringList{"1|Compound_Name|paraxanthine", "1|Compound_Name|theophylline", "1|Compound_Name|caffeine",
                           "1|Batch|13", "1|Batch|12", "1|Operator|Ana"}));
}

}  // namespace
