// Failures of the timsTOF reader: each ends the conversion with false and the reader's messages, keeps
// the scans made before it, and leaves neither the frame file nor the metadata connection open. Also
// the largest frame the reader accepts.
#include "tdf_test_support.h"

#include "model/enumerations.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

using namespace tdftest;
using tdfgen::MsMsType;

namespace {

// Every written frame has this many scans, so a conversion that fails after frame 1 is expected to
// keep exactly this many rows in scans.
constexpr uint32_t kScans = 10;

// A frame of `scans` scans whose image takes exactly `bytes` bytes (4 × (scans + 2 × peaks)).
tdfgen::FramePeaks frameOfImageSize(uint32_t scans, uint64_t bytes)
{
    // Solves bytes = 4 × (scans + 2 × peaks) for peaks: 16777216 bytes over 10 scans gives
    // (4194304 − 10) / 2 = 2097147 peaks, and 16777224 gives 2097148, one peak (8 bytes) more.
    const uint64_t peaks = (bytes / 4 - scans) / 2;
    tdfgen::FramePeaks frame;
    frame.reset(scans);
    for (uint32_t scan = 0; scan < scans; ++scan) {
        // Spreads the peaks evenly, the first peaks % scans scans taking one extra: 2097147 peaks
        // over 10 scans gives 209715 to scans 0 … 6 and 209714 to the rest.
        const uint64_t inScan = peaks / scans + (scan < peaks % scans ? 1 : 0);
        // TOF indexes 1000, 1001, … stay distinct within a scan, each with intensity 1.
        for (uint64_t p = 0; p < inScan; ++p)
            frame.addPeak(scan, 1000 + uint32_t(p), 1);
    }
    return frame;
}

// Frame 1 MS1 with one peak per scan, then what `more` adds; `edit` may break the files afterwards.
struct FailureCase {
    // Used both as the printed parameter and as the generated test name, so it must be a valid
    // gtest name.
    const char* name;
    // Runs after frame 1 is added and before finish(); null adds nothing.
    std::function<void(tdfgen::TdfWriter&)> more;
    // Runs on the finished acquisition directory, after the writer's scope has closed; null leaves
    // the files as written.
    std::function<void(const QString& path)> edit;
    std::vector<std::string> errors;  // "%1" stands for the acquisition's path; "…" ends a prefix
    std::vector<std::string> infos;
    // Rows expected in the scans table after the failure: 10 when frame 1 converts before the
    // failing frame, 0 when the failure comes before any scan is stored.
    int scansKept;
    // Only the diaPASEF window case overrides this, since DIA windows are read in MSE mode.
    int32_t mode = nolda::Mode::DDS;
};

// Test names carry the case's name; without this gtest would print the parameter's raw bytes into
// every test's name as ctest lists it.
void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// Replaces only the first "%1"; no message here carries more than one.
std::string withPath(std::string text, const QString& path)
{
    const auto at = text.find("%1");
    if (at != std::string::npos)
        text.replace(at, 2, path.toStdString());
    return text;
}

// Looks for any Qt SQL connection whose name starts with "tdf2sql" still registered after the
// conversion.
bool sqlConnectionsLeft()
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        if (name.startsWith("tdf2sql"))
            return true;
    }
    return false;
}

class TdfFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(TdfFailures, FailWithTheReadersMessagesAndReleaseTheInputs)
{
    const FailureCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("run.d");
    {
        tdfgen::TdfWriter writer(path.toStdString());
        std::vector<TofPeak> peaks;
        // One peak per scan, at m/z 300 + k with intensity 10 + k, so frame 1 yields kScans scans.
        for (uint32_t k = 0; k < kScans; ++k)
            peaks.emplace_back(k, writer.tofIndexForMz(300.0 + k), 10 + k);
        writer.addFrame(frameInfo(MsMsType::MS1, 60.0), framePeaks(kScans, peaks));
        if (c.more)
            c.more(writer);
        writer.finish();
    }
    if (c.edit)
        c.edit(path);

    const Conversion converted = convertAndExport(path, c.mode, dir.filePath("out.db"));
    EXPECT_FALSE(converted.ok);
    std::vector<std::string> errors = converted.errors(), expected, infos;
    // Each expected message gets the acquisition's path; one ending in "…" is cut to its prefix
    // and the actual message at the same position is cut to that length, so only the prefix is
    // compared (lengths counted in bytes, the ellipsis being multibyte). The i < errors.size()
    // check keeps the index in range when the reader gave fewer messages; the vector comparison
    // then fails on the count.
    for (std::size_t i = 0; i < c.errors.size(); ++i) {
        expected.push_back(withPath(c.errors[i], path));
        const std::string ellipsis = "…";
        if (i < errors.size() && expected[i].size() > ellipsis.size() &&
            expected[i].compare(expected[i].size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0) {
            expected[i].resize(expected[i].size() - ellipsis.size());
            errors[i].resize(std::min(errors[i].size(), expected[i].size()));
        }
    }
    for (const std::string& i : c.infos)
        infos.push_back(withPath(i, path));
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(converted.infos(), infos);
    // Scans already stored before the failure stay in the output.
    EXPECT_EQ(converted.value("SELECT count(*) FROM scans").toInt(), c.scansKept);
    // The finished signal must not fire on a failed conversion.
    EXPECT_EQ(converted.finished, 0);
    // Both input files and the metadata connection must be released even though the conversion
    // stopped early.
    EXPECT_EQ(openDescriptorsOf(path + "/analysis.tdf_bin"), 0);
    EXPECT_EQ(openDescriptorsOf(path + "/analysis.tdf"), 0);
    EXPECT_FALSE(sqlConnectionsLeft());
}

// Frame 2 is a PASEF frame with one peak in scan 2 and one precursor whose scan range and
// ScanNumber are chosen per case to fall inside or outside the 10 scans.
void addPasefFrame(tdfgen::TdfWriter& writer, uint32_t begin, uint32_t end, double scanNumber)
{
    writer.addFrame(frameInfo(MsMsType::PASEF, 60.1), framePeaks(kScans, {{2, 200000, 5}}));
    addPrecursor(writer, 2, 1, 500.0, begin, end, scanNumber, 1);
}

// Cases that fail in frame 2 keep frame 1's 10 scans; cases that break the files or the Frames
// table keep none.
const FailureCase kFailures[] = {
    {"MsMsType2Frame",
     [](tdfgen::TdfWriter& w) {
         // The MS1 frame after the type-2 frame shows that conversion stops at the unsupported
         // frame: only frame 1's scans are kept.
         tdfgen::FrameInfo info = frameInfo(MsMsType::MSMS, 60.1);
         w.addFrame(info, framePeaks(kScans, {}));
         w.addFrame(frameInfo(MsMsType::MS1, 60.2), framePeaks(kScans, {}));
     },
     nullptr,
     {"Unsupported MSMS type: 2"},
     {},
     int(kScans)},
    {"FrameAbove16MiB",
     [](tdfgen::TdfWriter& w) { w.addFrame(frameInfo(MsMsType::MS1, 60.1), frameOfImageSize(kScans, 16777224)); },
     nullptr,
     {"Maximum expected frame size exceeded."},
     {},
     int(kScans)},
    // ScanNumber names the scan whose mobility gives the precursor's chunk: 10 is past the last scan.
    {"PasefScanNumberPastTheFrame",
     [](tdfgen::TdfWriter& w) { addPasefFrame(w, 2, 4, 9.5); },
     nullptr,
     {"Scan number out of range."},
     {},
     int(kScans)},
    {"PasefScanRangePastTheFrame",
     [](tdfgen::TdfWriter& w) { addPasefFrame(w, 8, 11, 8.0); },
     nullptr,
     {"Scan number out of range."},
     {},
     int(kScans)},
    {"PasefSingleScanPastTheFrame",
     [](tdfgen::TdfWriter& w) { addPasefFrame(w, 12, 12, 8.0); },
     nullptr,
     {"Scan number out of range."},
     {},
     int(kScans)},
    {"NoPrecursorTable",
     [](tdfgen::TdfWriter& w) { addPasefFrame(w, 2, 4, 3.0); },
     [](const QString& path) { testsupport::execSql(path + "/analysis.tdf", "DROP TABLE Precursors"); },
     {"Unable to query for steps"},
     {"Error executing query: no such table: Precursors Unable to execute statement",
      "Query text: SELECT LargestPeakMz, CollisionEnergy, Parent, ScanNumber, ScanNumBegin, ScanNumEnd FROM "
      "PasefFrameMsMsInfo, Precursors WHERE Frame = 2 AND Precursors.Id = PasefFrameMsMsInfo.Precursor"},
     int(kScans)},
    {"NoFrameTimes",
     nullptr,
     [](const QString& path) {
         // The index is dropped first because SQLite refuses to drop a column that an index uses.
         testsupport::execSql(path + "/analysis.tdf",
                              "DROP INDEX IF EXISTS FramesTimeIndex; ALTER TABLE Frames DROP COLUMN Time");
     },
     {"unable to select spectra data"},
     {"Error executing query: no such column: Time Unable to execute statement",
      "Query text: SELECT Id, Time, NumScans FROM Frames ORDER BY Id"},
     0},
    {"NoFramePolarity",
     nullptr,
     [](const QString& path) {
         // Frame 1 has no Polarity to read, so not even its scans are kept.
         testsupport::execSql(path + "/analysis.tdf", "ALTER TABLE Frames DROP COLUMN Polarity");
     },
     {"Unable to query for Frames"},
     {"Error executing query: no such column: Polarity Unable to execute statement",
      "Query text: SELECT Polarity, ScanMode, MsMsType FROM Frames WHERE Id = 1"},
     0},
    {"NoMetadataFile",
     nullptr,
     [](const QString& path) { QFile::remove(path + "/analysis.tdf"); },
     {"Unable to open sqlite file '%1/analysis.tdf'"},
     {},
     0},
    {"NoFrameFile",
     nullptr,
     [](const QString& path) { QFile::remove(path + "/analysis.tdf_bin"); },
     {"cannot open '%1/analysis.tdf_bin': No such file or directory"},
     {},
     0},
    {"TruncatedFrameFile",
     nullptr,
     [](const QString& path) {
         // Cutting the frame file to 80 bytes truncates frame 1's block; only the message prefix
         // is checked, its rest depending on the block's sizes.
         QFile file(path + "/analysis.tdf_bin");
         file.resize(80);
     },
     {"frame 1 of '%1/analysis.tdf_bin' is truncated: its block of …"},
     {},
     0},
};

// Metadata no instrument writes is refused instead of turning into times of 0, reversed mobility
// slices or negative m/z in the document.
void setInMetadata(const QString& path, const char* sql)
{
    testsupport::execSql(path + "/analysis.tdf", sql);
}

// Frame 2 becomes a diaPASEF frame with one peak, assigned to window group 1, which holds a single
// window of isolation m/z 500.0.
void addDiaFrame(tdfgen::TdfWriter& writer)
{
    writer.addFrame(frameInfo(MsMsType::DiaPASEF, 60.1), framePeaks(kScans, {{2, 200000, 5}}));
    writer.addDiaWindowGroup(1, {{0, 5, 500.0, 25.0, 25.0}});
    writer.addDiaFrame(2, 1);
}

// Each case edits one value that the reader must reject by name, table and frame; the diaPASEF
// case runs in MSE mode so its windows are read, and it adds a second message for the header.
const FailureCase kNonsenseMetadata[] = {
    {"FrameTimeIsText",
     nullptr,
     [](const QString& path) { setInMetadata(path, "UPDATE Frames SET Time = 'abc'"); },
     {"Unable to read '%1/analysis.tdf': Frames.Time of frame 1 is 'abc', where a number from 0 on is expected"},
     {},
     0},
    {"FrameTimeIsNegative",
     [](tdfgen::TdfWriter& w) { w.addFrame(frameInfo(MsMsType::MS1, 60.1), framePeaks(kScans, {})); },
     [](const QString& path) { setInMetadata(path, "UPDATE Frames SET Time = -600 WHERE Id = 2"); },
     {"Unable to read '%1/analysis.tdf': Frames.Time of frame 2 is '-600', where a number from 0 on is expected"},
     {},
     int(kScans)},
    {"ScanCountBeyondAnyFrame",
     nullptr,
     [](const QString& path) { setInMetadata(path, "UPDATE Frames SET NumScans = 2000000000"); },
     {"Unable to read '%1/analysis.tdf': Frames.NumScans of frame 1 is '2000000000', where a whole number from 0 "
      "to 4194304 is expected"},
     {},
     0},
    // The voltage ramp run backwards: 1/K0 ascends over the scans.
    {"MobilityAscendsOverTheScans",
     nullptr,
     [](const QString& path) { setInMetadata(path, "UPDATE TimsCalibration SET C2 = C3, C3 = C2"); },
     {"Unable to read '%1/analysis.tdf': the mobility calibration of frame 1 gives 1/K0 = …"},
     {},
     0},
    {"NegativeMzFromTheCalibration",
     nullptr,
     // A correction polynomial that takes 10⁹ off every m/z.
     [](const QString& path) { setInMetadata(path, "UPDATE MzCalibration SET C5 = 0, C6 = 1e12, C7 = 1, C8 = 1e9"); },
     {"the m/z calibration of frame 1 turns TOF index …"},
     {},
     0},
    {"PasefPrecursorOfNegativeMz",
     [](tdfgen::TdfWriter& w) { addPasefFrame(w, 2, 4, 3.0); },
     [](const QString& path) { setInMetadata(path, "UPDATE Precursors SET LargestPeakMz = -1"); },
     {"Unable to read '%1/analysis.tdf': Precursors.LargestPeakMz of a precursor of frame 2 is '-1', where a "
      "positive number is expected"},
     {},
     int(kScans)},
    {"DiaWindowOfNegativeMz",
     [](tdfgen::TdfWriter& w) { addDiaFrame(w); },
     [](const QString& path) { setInMetadata(path, "UPDATE DiaFrameMsMsWindows SET IsolationMz = -1"); },
     {"Unable to read '%1/analysis.tdf': DiaFrameMsMsWindows.IsolationMz of the window of frame 2 is '-1', where "
      "a positive number is expected",
      "Unable to convert header"},
     {},
     0,
     nolda::Mode::MSE},
};

// Names tests after each case's name instead of its index.
INSTANTIATE_TEST_SUITE_P(NonsenseMetadata, TdfFailures, testing::ValuesIn(kNonsenseMetadata),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(Cases, TdfFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The largest frame image accepted is 16 MiB: such a frame converts, one more peak does not (above).
TEST(TdfFrameSize, FrameOfExactly16MiBConverts)
{
    // The counterpart of FrameAbove16MiB: 8 bytes fewer, exactly 16 MiB, must convert.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("big.d");
    {
        tdfgen::TdfWriter writer(path.toStdString());
        writer.addFrame(frameInfo(MsMsType::MS1, 60.0), frameOfImageSize(kScans, 16777216));
        writer.finish();
    }
    // No output path is given; only the reader's result and release of the frame file are checked.
    const Conversion converted = convertAndExport(path, nolda::Mode::DDS, QString());
    EXPECT_TRUE(converted.ok);
    EXPECT_TRUE(converted.errors().empty());
    // The frame file must be closed after a successful conversion too.
    EXPECT_EQ(openDescriptorsOf(path + "/analysis.tdf_bin"), 0);
}

}  // namespace
