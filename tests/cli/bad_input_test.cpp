// Walks the table of docs/errors.md: each row's example runs in an empty folder holding the files it
// names (made below, per row) and must end with the row's status and print the row's lines, in order.
// The table and this test change together: a row without files made here, or files made for a row
// that is gone, fail the test.
#include "conversion_support.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <set>

namespace {

// One documented error: its id, the example command, the lines it must print and the exit status
// it must end with.
struct Row {
    QString id;
    QStringList arguments;  // after the program's name
    QStringList lines;      // a line ending in "…" is a prefix
    // Stays -1 until the fourth cell is read.
    int status = -1;
};

// The cells of a table line, split at the bars that are not escaped.
QStringList cellsOf(const QString& line)
{
    // Scanning begins after the leading bar, and a cell ends at each bar that has no backslash
    // before it, so text after the last bar is dropped. A backslash right before a bar is dropped
    // and the bar is kept: "| `a` | x\|y | 1 |" gives "`a`", "x|y" and "1".
    QStringList cells;
    QString cell;
    for (int i = 1; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('|') && line[i - 1] != QLatin1Char('\\')) {
            cells << cell.trimmed();
            cell.clear();
        } else if (!(line[i] == QLatin1Char('\\') && i + 1 < line.size() && line[i + 1] == QLatin1Char('|'))) {
            cell += line[i];
        }
    }
    return cells;
}

// The texts between backticks.
QStringList quotedIn(const QString& cell)
{
    QStringList texts;
    // Static, so it is compiled once; each match is the text between a pair of backticks, and a
    // lone backtick at the end matches nothing.
    static const QRegularExpression quoted(QStringLiteral("`([^`]*)`"));
    for (auto match = quoted.globalMatch(cell); match.hasNext();)
        texts << match.next().captured(1);
    return texts;
}

std::vector<Row> errorTable()
{
    // Read from the source tree, so the test always checks the table that is kept in the
    // repository.
    QFile file(QStringLiteral(VENTREL_SOURCE_DIR "/docs/errors.md"));
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void; an unreadable file yields no rows, which the count check in the first test then
    // reports.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<Row> rows;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Only rows whose first cell starts with a backtick are table entries; the header and
        // separator lines are skipped here.
        if (!line.startsWith(QLatin1String("| `")))
            continue;
        const QStringList cells = cellsOf(line);
        // A row with the wrong number of cells is reported and then left out, so one bad row does
        // not stop the rest from being checked.
        EXPECT_EQ(cells.size(), 4) << line.toStdString();
        if (cells.size() != 4)
            continue;
        Row row;
        row.id = quotedIn(cells[0]).value(0);
        // The example is split at spaces, so no documented argument can contain a space; empty
        // parts are skipped, so doubled spaces do no harm.
        row.arguments = quotedIn(cells[1]).value(0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        EXPECT_EQ(row.arguments.value(0), QStringLiteral("ventrel")) << line.toStdString();
        row.arguments.removeFirst();
        row.lines = quotedIn(cells[2]);
        // A status cell that is not a number reads as 0.
        row.status = cells[3].toInt();
        rows.push_back(row);
    }
    return rows;
}

void write(const QDir& dir, const QString& name, const QByteArray& content)
{
    QFile file(dir.filePath(name));
    // Truncate so that a preparation can overwrite a file; a failing ASSERT in a helper only
    // leaves the helper, and gtest still marks the test as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
    file.write(content);
}

void copy(const QString& from, const QDir& dir, const QString& name)
{
    // QFile::copy does not overwrite, so the destination name must be free in the folder.
    ASSERT_TRUE(QFile::copy(from, dir.filePath(name))) << from.toStdString();
}

void runTool(const QString& tool, const QStringList& arguments, const QDir& dir)
{
    // Run with `dir` as the working directory, so the relative names in `arguments` resolve inside
    // the row's folder.
    const testsupport::ProcessResult result =
        testsupport::runProgram(testsupport::toolPath(tool), arguments, dir.path());
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
}

void sql(const QString& database, const QString& statement)
{
    testsupport::execSql(database, statement);
}

const QString kSample = QStringLiteral(VENTREL_SOURCE_DIR "/samples/spectra.csv");
const QByteArray kRunHeader = "RunHeaderInfo\nacqui_file = C:\\data\\run\n";
// A header followed by one scan with a single packet, for rows that need a valid scan file next to
// the input under test.
const QByteArray kOneScan = kRunHeader +
                            "ScanHeader # 1\nPrecursor Mass\nPacket # 0, intensity = 100.0, "
                            "mass/position = 400.5\n";

void tinyTdf(const QDir& dir)
{
    // The generator writes its acquisition as run.d in the row's folder.
    runTool(QStringLiteral("ventrel-tdf-generator"), {QStringLiteral("run.d")}, dir);
}

void dda(const QDir& dir, const QString& stream)
{
    // Two spectra, an MS1 one and an MS2 one with a set mass, which the tool turns into the stream
    // file named `stream`.
    write(dir, QStringLiteral("spectra.json"), R"([
        {"retentionTime": 0.5, "setMass": 0, "msType": 1,
         "scans": [{"mz": [400.5, 500.85, 500.3], "intensity": [100, 2500, 40]}]},
        {"retentionTime": 0.6, "setMass": 500.9, "msType": 2,
         "scans": [{"mz": [120.1, 250.2], "intensity": [30, 60]}]}])");
    runTool(QStringLiteral("ventrel-unifi-server"),
            {QStringLiteral("--stream"), QStringLiteral("spectra.json"), stream}, dir);
}

// The files each row's example names.
const std::map<QString, std::function<void(const QDir&)>>& preparations()
{
    // Static, so the lambdas stay valid while the table below holds copies of them; `sample` puts
    // the sample spectra in place as in.csv.
    static const auto sample = [](const QDir& dir) { copy(kSample, dir, QStringLiteral("in.csv")); };
    static const auto nothing = [](const QDir&) {};
    // Keys must equal the ids of the table's rows exactly, and the first test checks that both
    // sides match. The map is built once, on the first call.
    static const std::map<QString, std::function<void(const QDir&)>> table = {
        {"unknown-option", sample},
        {"option-value-last", nothing},
        {"bad-output-format", sample},
        {"bad-polarity", sample},
        {"unknown-mode", sample},
        {"missing-input-argument", nothing},
        {"bad-function-token", sample},
        {"non-finite-time", sample},
        {"negative-lock-mass", sample},
        {"custom-info-missing", sample},
        {"custom-info-repeated-key",
         [](const QDir& dir) {
             sample(dir);
             // The object repeats its "key" member, which is what this row is about.
             write(dir, QStringLiteral("info.json"), R"({"keys_values": [{"key": "a", "values": ["x"], "key": "b"}]})");
         }},
        {"missing-input", nothing},
        {"directory-for-file", [](const QDir& dir) { dir.mkdir(QStringLiteral("folder.csv")); }},
        {"path-through-a-file", sample},
        {"unknown-extension", [](const QDir& dir) { write(dir, QStringLiteral("run.mzML"), "<mzML/>"); }},
        {"csv-without-points",
         [](const QDir& dir) {
             // Ten bytes of binary content; the length is given explicitly because the bytes
             // contain zeros that would end a C string.
             write(dir, QStringLiteral("binary.csv"),
                   QByteArray("\x7f"
                              "ELF\x02\x01\x01\0\0\0",
                              10));
         }},
        {"text-export-without-header", [](const QDir& dir) { copy(kSample, dir, QStringLiteral("spectra.txt")); }},
        {"text-export-without-scans", [](const QDir& dir) { write(dir, QStringLiteral("header.txt"), kRunHeader); }},
        {"text-export-bad-number",
         [](const QDir& dir) {
             write(
                 dir, QStringLiteral("packet.txt"),
                 kRunHeader + "ScanHeader # 1\nPrecursor Mass\nPacket # 0, Intensity = many, Mass/Position = 400.5\n");
         }},
        {"not-a-raw-file", [](const QDir& dir) { write(dir, QStringLiteral("text.raw"), "hello\n"); }},
        {"cut-thermo-store",
         [](const QDir& dir) {
             // A valid store is written with the fixture tool first, then cut to half its size, so
             // the file starts out right and ends early.
             write(dir, QStringLiteral("store.json"),
                   R"({"ms_scans": [{"level": 1, "rt": 6, "mz": [400.5], "intensity": [10]}]})");
             runTool(QStringLiteral("ventrel-fixture"),
                     {QStringLiteral("thermo"), QStringLiteral("store.json"), QStringLiteral("cut.raw")}, dir);
             QFile store(dir.filePath(QStringLiteral("cut.raw")));
             ASSERT_TRUE(store.resize(store.size() / 2));
         }},
        {"tdf-metadata-not-sqlite",
         [](const QDir& dir) {
             dir.mkdir(QStringLiteral("run.d"));
             // A plain text file takes the place of the SQLite metadata database.
             write(dir, QStringLiteral("run.d/analysis.tdf"), "not a database\n");
         }},
        {"tdf-time-not-a-number",
         [](const QDir& dir) {
             tinyTdf(dir);
             // Time gets a text value in one frame of an otherwise valid acquisition.
             sql(dir.filePath(QStringLiteral("run.d/analysis.tdf")),
                 QStringLiteral("UPDATE Frames SET Time = 'abc' WHERE Id = 1"));
         }},
        {"tdf-frame-cut",
         [](const QDir& dir) {
             tinyTdf(dir);
             QFile frames(dir.filePath(QStringLiteral("run.d/analysis.tdf_bin")));
             // Only the first 80 bytes of the frame data file are kept.
             ASSERT_TRUE(frames.resize(80));
         }},
        {"bruker-folder-empty", [](const QDir& dir) { dir.mkdir(QStringLiteral("empty.d")); }},
        {"waters-without-store", [](const QDir& dir) { dir.mkdir(QStringLiteral("run.raw")); }},
        {"waters-without-mode", [](const QDir& dir) { dir.mkdir(QStringLiteral("run.raw")); }},
        {"spectra-stream-empty", [](const QDir& dir) { write(dir, QStringLiteral("empty.bin"), QByteArray()); }},
        {"spectra-stream-damaged",
         [](const QDir& dir) {
             // A complete stream is written first; its first 60 bytes then become the cut copy
             // that the row reads.
             dda(dir, QStringLiteral("whole.bin"));
             QFile whole(dir.filePath(QStringLiteral("whole.bin")));
             ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
             write(dir, QStringLiteral("cut.bin"), whole.read(60));
         }},
        {"radio-suffix", [](const QDir& dir) { write(dir, QStringLiteral("header.txt"), kRunHeader); }},
        {"radio-no-separator",
         [](const QDir& dir) {
             write(dir, QStringLiteral("scans.txt"), kOneScan);
             write(dir, QStringLiteral("trace.csv"), "1.5;200\n");
         }},
        {"radio-empty",
         [](const QDir& dir) {
             write(dir, QStringLiteral("scans.txt"), kOneScan);
             write(dir, QStringLiteral("trace.csv"), QByteArray());
         }},
        {"laura-not-a-store",
         [](const QDir& dir) {
             write(dir, QStringLiteral("scans.txt"), kOneScan);
             // Five bytes including a zero byte, so the length is given explicitly.
             write(dir, QStringLiteral("run.Measurement"), QByteArray("\x00\x01LRA", 5));
         }},
        {"laura-impossible-values",
         [](const QDir& dir) {
             write(dir, QStringLiteral("scans.txt"), kOneScan);
             // Well-formed JSON whose run length is negative.
             write(dir, QStringLiteral("run.Measurement"), R"({"format": "laura-store", "version": 1,
                 "methods": [{"runLength": -600, "values": {"Cell Volume": "500 µl"},
                              "eluateFlowRate": 1, "scintillantFlowRate": 3}],
                 "channels": [{"name": "Radio", "radio": true, "raw": [1, 2]}]})");
         }},
        {"bounding-box-missing", nothing},
        {"bounding-box-repeated-key",
         [](const QDir& dir) {
             // The box repeats its maxMZ member.
             write(dir, QStringLiteral("boxes.json"),
                   R"({"PeaksBoundaries": [{"minMZ": 1, "maxMZ": 2, "maxMZ": 3, "ScanGroup": 1}]})");
         }},
        {"bounding-box-empty-range",
         [](const QDir& dir) {
             // The box's m/z range is empty, with minMZ equal to maxMZ.
             write(dir, QStringLiteral("boxes.json"),
                   R"({"PeaksBoundaries": [{"minMZ": 500, "maxMZ": 500, "ScanGroup": 1}]})");
         }},
        {"output-over-input", sample},
        {"output-not-a-document",
         [](const QDir& dir) {
             sample(dir);
             write(dir, QStringLiteral("notes.txt"), "my notes\n");
         }},
        {"extra-argument", sample},
        {"log-over-input", sample},
        {"output-folder-missing", sample},
        {"output-is-a-folder",
         [](const QDir& dir) {
             sample(dir);
             dir.mkdir(QStringLiteral("folder"));
         }},
        {"output-folder-unwritable", sample},
        {"text-output-full", sample},
        {"log-file-full", sample},
        {"log-folder-missing", sample},
        {"merge-input-missing",
         [](const QDir& dir) {
             sample(dir);
             // A first conversion makes in.db, so this row starts with one document already
             // present; the ASSERT only ends this lambda, but the test still fails.
             const conversion::Run run = conversion::ventrel(
                 {QStringLiteral("-m"), QStringLiteral("DDS"), QStringLiteral("in.csv"), QStringLiteral("in.db")},
                 dir.path());
             ASSERT_EQ(run.status, 0) << conversion::describe(run);
         }},
        {"merge-input-not-a-document", sample},
    };
    return table;
}

// Whether `lines` holds `expected`, in that order (a line ending in "…" matches by its start).
::testing::AssertionResult printsInOrder(const QStringList& lines, const QStringList& expected)
{
    // Each search starts just after the previous match, so the expected lines must appear in this
    // order, with any other lines allowed between them. For lines {"a", "b", "c"}, {"a", "c"}
    // succeeds, but {"c", "a"} fails, because the search for "a" starts at index 3.
    int from = 0;
    for (const QString& wanted : expected) {
        const bool prefix = wanted.endsWith(QStringLiteral("…"));
        // "…" is a single UTF-16 unit, so dropping one character leaves the prefix.
        const QString text = prefix ? wanted.left(wanted.size() - 1) : wanted;
        int found = -1;
        for (int i = from; i < lines.size() && found < 0; ++i)
            if (prefix ? lines[i].startsWith(text) : lines[i] == text)
                found = i;
        if (found < 0)
            return ::testing::AssertionFailure() << "missing (in this order): " << wanted.toStdString();
        from = found + 1;
    }
    return ::testing::AssertionSuccess();
}

TEST(BadInput, EveryRowOfTheErrorTableHasItsFiles)
{
    const std::vector<Row> rows = errorTable();
    // A lower bound so that a table that parses to nothing cannot pass by having nothing to
    // compare.
    EXPECT_GE(rows.size(), 30u);
    std::set<QString> documented;
    for (const Row& row : rows) {
        // insert returns false for an id it already holds, which marks a duplicate row.
        EXPECT_TRUE(documented.insert(row.id).second) << "row named twice: " << row.id.toStdString();
        EXPECT_EQ(preparations().count(row.id), 1u) << "no files made for row " << row.id.toStdString();
    }
    // The reverse check: every preparation must still have a documented row.
    for (const auto& [id, prepare] : preparations())
        EXPECT_EQ(documented.count(id), 1u) << "files made for a row that is not documented: " << id.toStdString();
}

TEST(BadInput, EveryRowEndsWithItsStatusAndMessages)
{
    for (const Row& row : errorTable()) {
        SCOPED_TRACE(row.id.toStdString());
        const auto prepare = preparations().find(row.id);
        if (prepare == preparations().end())
            continue;  // reported by the test above
        // A new empty folder for each row, removed at the end of the iteration, so no row sees
        // another row's files.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        prepare->second(QDir(dir.path()));
        const testsupport::ProcessResult result =
            testsupport::runProgram(testsupport::ventrelBinary(), row.arguments, dir.path(), conversion::environment());
        // Standard output comes before standard error in this list, so an expected line printed to
        // standard error can never match before one printed to standard output.
        const QStringList lines = result.outLines() + result.errLines();
        EXPECT_EQ(result.status, row.status) << result.out.toStdString() << result.err.toStdString();
        QStringList expected = row.lines;
        // The table writes the help hint as 'ventrel -h', but the binary is run by its build path,
        // so the expected hint names that path instead.
        expected.replaceInStrings(QStringLiteral("'ventrel -h'"),
                                  QStringLiteral("'%1 -h'").arg(testsupport::ventrelBinary()));
        EXPECT_TRUE(printsInOrder(lines, expected)) << result.out.toStdString() << result.err.toStdString();
    }
}

}  // namespace
