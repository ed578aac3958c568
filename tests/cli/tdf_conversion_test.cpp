// timsTOF acquisitions through the built program: generated ones with their progress and failure
// chain, and the three real acquisitions of tests/data/tdf in DDS and MSE mode, checked against
// the vendor's values: m/z within 0.01 ppm, 1/K0 (no pressure compensation; the document stores
// K0 = 1/(1/K0) as the chunk ends) within 1e-6 relative, raw intensities equal, and every peak of the
// vendor export found. The worst deviations are printed.
#include "support/qt_printers.h"
#include "support/tdf_reference_data.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using testsupport::ppm;
using testsupport::queryRows;
using testsupport::queryValue;
using testsupport::readCsv;
using testsupport::tdfData;

struct ProgramRun {
    int status = -1;
    QStringList log;  // "[TAG] message" lines of standard output
    QStringList steps;
    QStringList problems() const
    {
        QStringList lines;
        for (const QString& line : log)
            if (line.startsWith("[WARNING]") || line.startsWith("[ERROR]") || line.startsWith("[CRITICAL]"))
                lines << line;
        return lines;
    }
};

ProgramRun ventrel(const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys())
        if (name.startsWith("VENTREL_OPTION_"))
            env.remove(name);
    const testsupport::ProcessResult result = testsupport::runProgram(testsupport::ventrelBinary(), args, {}, env);
    ProgramRun run;
    run.status = result.status;
    for (const QString& line : result.outLines()) {
        if (line.startsWith('['))
            run.log << line;
        else if (line.startsWith("# STEP "))
            run.steps << line;
    }
    return run;
}

// The points of a document by frame and mobility scan, read with full precision.
struct DocumentPoint {
    double mz;
    double signal;
};
struct DocumentScan {
    double oneOverK0;                   // 1 / K0 of the scan's chunk
    std::vector<DocumentPoint> points;  // ascending m/z
};

class DocumentScans {
public:
    // Every scan with its chunk's upper end (K0) and its points; scans are grouped by retention time.
    explicit DocumentScans(const QString& document)
    {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(document.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + document.toStdString());
        sqlite3_stmt* statement = nullptr;
        const char* sql =
            "SELECT s.id, s.time, c.max, d.mz, d.signal FROM scans s JOIN scan_group_chunks c ON "
            "c.scan_group_id = s.scan_group_id AND c.chunk_index = s.scan_group_chunk_index LEFT JOIN ms_specdata d "
            "ON d.scan_id = s.id ORDER BY s.id, d.id";
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        sqlite3_int64 lastScan = -1;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const sqlite3_int64 id = sqlite3_column_int64(statement, 0);
            std::vector<DocumentScan>& frame = byTime_[sqlite3_column_double(statement, 1)];
            if (id != lastScan) {
                frame.push_back({1.0 / sqlite3_column_double(statement, 2), {}});
                lastScan = id;
            }
            if (sqlite3_column_type(statement, 3) != SQLITE_NULL)
                frame.back().points.push_back(
                    {sqlite3_column_double(statement, 3), sqlite3_column_double(statement, 4)});
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // The scans of the frame recorded at `seconds` (the document keeps minutes with 6 decimals).
    const std::vector<DocumentScan>* frame(double seconds) const
    {
        const double minutes = std::round(seconds / 60.0 * 1e6) / 1e6;
        for (const auto& entry : byTime_)
            if (std::fabs(entry.first - minutes) < 1e-9)
                return &entry.second;
        return nullptr;
    }

    // The scan of `frame` whose 1/K0 lies nearest `oneOverK0`.
    static const DocumentScan* nearest(const std::vector<DocumentScan>& frame, double oneOverK0)
    {
        const DocumentScan* best = nullptr;
        for (const DocumentScan& scan : frame)
            if (!best || std::fabs(scan.oneOverK0 - oneOverK0) < std::fabs(best->oneOverK0 - oneOverK0))
                best = &scan;
        return best;
    }

    // The point of `scan` whose m/z lies nearest `mz`.
    static const DocumentPoint* nearestPoint(const DocumentScan& scan, double mz)
    {
        const auto at = std::lower_bound(scan.points.begin(), scan.points.end(), mz,
                                         [](const DocumentPoint& p, double value) { return p.mz < value; });
        const DocumentPoint* best = nullptr;
        for (auto it : {at, at == scan.points.begin() ? at : at - 1})
            if (it != scan.points.end() && (!best || std::fabs(it->mz - mz) < std::fabs(best->mz - mz)))
                best = &*it;
        return best;
    }

private:
    std::map<double, std::vector<DocumentScan>> byTime_;
};

class TdfConversion : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Converts `input` in `mode` into a fresh document and expects success.
    QString convert(const QString& input, const QString& mode, ProgramRun* run = nullptr)
    {
        const QString document = dir.filePath(QFileInfo(input).completeBaseName() + "-" + mode + ".db");
        QFile::remove(document);
        const ProgramRun result = ventrel({"-m", mode, "-v", "3", input, document});
        EXPECT_EQ(result.status, 0) << result.problems().join('\n').toStdString();
        if (run)
            *run = result;
        return document;
    }

    QTemporaryDir dir;
};

TEST_F(TdfConversion, GeneratedAcquisitionConvertsWithProgressToTheEnd)
{
    const QString input = dir.filePath("small.d");
    ASSERT_EQ(
        testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"), {"--size", "small", input}).status, 0);
    ProgramRun run;
    const QString document = convert(input, "DDS", &run);
    EXPECT_TRUE(run.problems().isEmpty() || run.problems().first().startsWith("[WARNING] Unable to get Frame Window"));
    const int frames = queryValue(input + "/analysis.tdf", "SELECT count(*) FROM Frames").toInt();
    const int ms1Frames = queryValue(input + "/analysis.tdf", "SELECT count(*) FROM Frames WHERE MsMsType = 0").toInt();
    const int precursors = queryValue(input + "/analysis.tdf", "SELECT count(*) FROM PasefFrameMsMsInfo").toInt();
    // MS scans of every MS1 frame, one MS/MS scan per precursor; diaPASEF frames need -m MSE.
    EXPECT_EQ(queryValue(document, "SELECT count(*) FROM scans WHERE mass_spec_pos = 1").toInt(), ms1Frames * 200);
    EXPECT_EQ(queryValue(document, "SELECT count(*) FROM scans WHERE mass_spec_pos = 2").toInt(), precursors);
    EXPECT_EQ(queryValue(document, "SELECT count(*) FROM msms_scandata WHERE parent_scan_id = 0").toInt(), 0);
    EXPECT_EQ(queryRows(document, "SELECT mode, device FROM acquisitions"), QStringList{"DDS|Bruker Q-TOF"});
    // The announced budget is twice the frames (reading, then exporting); every frame is one step.
    ASSERT_GT(run.steps.size(), frames);
    for (int i = 0; i <= frames; ++i)
        EXPECT_EQ(run.steps[i], QString("# STEP %1 %2").arg(i).arg(2 * frames));
    EXPECT_TRUE(run.log.contains("[INFO] Signal filter threshold set to: 0"));
}

TEST_F(TdfConversion, FailureOfTheReaderEndsWithTheChainOfMessages)
{
    const QString input = dir.filePath("msms.d");
    testsupport::writeTextFile(dir.filePath("msms.json"),
                               R"({"scans": 4, "frames": [{"peaks": [[1, 500, 10]]}, {"msms_type": 2}]})");
    ASSERT_EQ(testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"),
                                      {"--json", dir.filePath("msms.json"), input})
                  .status,
              0);
    const ProgramRun run = ventrel({"-m", "DDS", input, dir.filePath("out.db")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.problems(),
              (QStringList{"[ERROR] Unsupported MSMS type: 2", "[ERROR] Error during input file conversion",
                           "[ERROR] Error during Bruker tdf file conversion"}));
}

// A scan rate (-R) thins scans in time; the MS scans of one MS1 frame are its mobility slices, all at
// the frame's time, and stay whole in either mode.
TEST_F(TdfConversion, ScanRateLeavesTheMobilitySlicesOfEveryFrame)
{
    const QString input = dir.filePath("small.d");
    ASSERT_EQ(
        testsupport::runProgram(testsupport::toolPath("ventrel-tdf-generator"), {"--size", "small", input}).status, 0);
    const int ms1Frames = queryValue(input + "/analysis.tdf", "SELECT count(*) FROM Frames WHERE MsMsType = 0").toInt();
    for (const QString mode : {"DDS", "MSE"}) {
        for (const QString rate : {"AUTO", "1"}) {
            const QString document = dir.filePath("rate-" + mode + "-" + rate + ".db");
            const ProgramRun run = ventrel({"-m", mode, "-R", rate, "-v", "2", input, document});
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(queryValue(document, "SELECT count(*) FROM scans WHERE mass_spec_pos = 1").toInt(),
                      ms1Frames * 200)
                << mode.toStdString() << " -R " << rate.toStdString();
            EXPECT_TRUE(run.log.contains("[INFO] Percent of full scans discarded equal to: 0.0"))
                << mode.toStdString() << " -R " << rate.toStdString();
        }
    }
}

const QString kSkippedInDdsMode =
    "[WARNING] %1 diaPASEF scans were skipped: their isolation windows are read in MSE mode only; convert with -m "
    "MSE to keep them";

TEST_F(TdfConversion, RealAcquisitionsConvertInBothModes)
{
    struct Expected {
        const char* name;
        int dds, mse;                // scans
        int ddsSkipped, mseSkipped;  // diaPASEF scans outside every window
    };
    // DDS: MS scans and PASEF precursors, every diaPASEF scan skipped. MSE adds the diaPASEF scans that
    // lie in a window: all 918 of opentims_test (one window per scan); 926 of each mzdata_diaPASEF frame,
    // whose two windows leave out the scan between them.
    for (const Expected& e : {Expected{"opentims_test.d", 918, 918 + 918, 918, 0},
                              Expected{"mzdata_diaPASEF.d", 927, 927 + 4 * 926, 4 * 927, 4},
                              Expected{"mzmine_lc-tims-ms-pasef-a.d", 42 * 1065 + 116, 42 * 1065 + 116, 0, 0}}) {
        SCOPED_TRACE(e.name);
        const QString input = tdfData(e.name);
        ASSERT_TRUE(QFileInfo(input).isDir());
        for (const QString mode : {"DDS", "MSE"}) {
            ProgramRun run;
            const QString document = convert(input, mode, &run);
            EXPECT_EQ(queryValue(document, "SELECT count(*) FROM scans").toInt(), mode == "DDS" ? e.dds : e.mse);
            EXPECT_EQ(queryRows(document, "SELECT mode, device FROM acquisitions"),
                      QStringList{mode + "|Bruker Q-TOF"});
            QStringList problems = run.problems();
            const int skipped = mode == "DDS" ? e.ddsSkipped : e.mseSkipped;
            if (mode == "DDS" && skipped > 0) {
                ASSERT_FALSE(problems.isEmpty());
                EXPECT_EQ(problems.takeLast(), kSkippedInDdsMode.arg(skipped));
            }
            EXPECT_EQ(problems.size(), skipped) << mode.toStdString();
            for (const QString& line : problems)
                EXPECT_TRUE(line.startsWith("[WARNING] Unable to get Frame Window for frame: ")) << line.toStdString();
        }
    }
}

// Times of an acquisition's frames, in seconds, by frame id.
std::map<int64_t, double> frameSeconds(const QString& acquisition)
{
    std::map<int64_t, double> seconds;
    for (const QString& row : queryRows(acquisition + "/analysis.tdf", "SELECT Id, Time FROM Frames"))
        seconds[row.section('|', 0, 0).toLongLong()] = row.section('|', 1, 1).toDouble();
    return seconds;
}

// The document's time of a frame (minutes with 6 decimals) in millionths of a minute.
int64_t documentTime(double minutes)
{
    return std::llround(minutes * 1e6);
}

// An MS/MS scan of a document, by the frame and mobility scan it was made from.
struct MsmsScan {
    int64_t frame;
    long scan;
    double isolationMz, widthMin, widthMax, collisionEnergy;
};

// Every MS/MS scan of a document converted from `acquisition`. Its frame is the one recorded at its time;
// its mobility scan is its chunk index − 1, the chunks of every group being one per scan of a frame.
std::vector<MsmsScan> msmsScans(const QString& document, const QString& acquisition)
{
    std::map<int64_t, int64_t> frameAt;
    for (const auto& frame : frameSeconds(acquisition))
        frameAt[documentTime(std::round(frame.second / 60.0 * 1e6) / 1e6)] = frame.first;
    std::vector<MsmsScan> scans;
    for (const QString& row :
         queryRows(document,
                   "SELECT s.time, s.scan_group_chunk_index - 1, m.precursor_mz, m.precursor_width_min, "
                   "m.precursor_width_max, m.collision_energy FROM msms_scandata m JOIN scans s ON s.id = "
                   "m.scan_id ORDER BY s.scan_index")) {
        const QStringList v = row.split('|');
        scans.push_back({frameAt.at(documentTime(v[0].toDouble())), v[1].toLong(), v[2].toDouble(), v[3].toDouble(),
                         v[4].toDouble(), v[5].toDouble()});
    }
    return scans;
}

// An isolation window of a frame: mobility scans begin … end − 1.
struct Window {
    int64_t frame;
    long begin, end;
    double isolationMz, lowerOffset, upperOffset, collisionEnergy;
};

// Each MS/MS scan lies in a window of its frame and carries that window's isolation and collision
// energy (the document keeps widths and energies to 6 significant digits), and every scan of every window is one MS/MS
// scan. Returns the number of scans checked.
std::size_t expectScansAreTheWindowsScans(const std::vector<MsmsScan>& scans, const std::vector<Window>& windows)
{
    std::map<const Window*, long> scansPerWindow;
    int misplaced = 0;
    for (const MsmsScan& scan : scans) {
        const auto window = std::find_if(windows.begin(), windows.end(), [&](const Window& w) {
            return w.frame == scan.frame && w.begin <= scan.scan && scan.scan < w.end;
        });
        if (window == windows.end()) {
            if (++misplaced <= 5)
                ADD_FAILURE() << "frame " << scan.frame << " scan " << scan.scan << " lies in no window";
            continue;
        }
        ++scansPerWindow[&*window];
        const auto sixDigits = [](double value) { return 5e-6 * std::fabs(value); };
        const double low = window->isolationMz - window->lowerOffset, high = window->isolationMz + window->upperOffset;
        EXPECT_NEAR(scan.isolationMz, window->isolationMz, 1e-6) << "frame " << scan.frame << " scan " << scan.scan;
        EXPECT_NEAR(scan.widthMin, low, sixDigits(low)) << "frame " << scan.frame << " scan " << scan.scan;
        EXPECT_NEAR(scan.widthMax, high, sixDigits(high)) << "frame " << scan.frame << " scan " << scan.scan;
        EXPECT_NEAR(scan.collisionEnergy, window->collisionEnergy, sixDigits(window->collisionEnergy))
            << "frame " << scan.frame << " scan " << scan.scan;
    }
    EXPECT_EQ(misplaced, 0);
    for (const Window& window : windows)
        EXPECT_EQ(scansPerWindow[&window], window.end - window.begin)
            << "window of frame " << window.frame << " from scan " << window.begin;
    return scans.size();
}

// The ten vendor reference peaks of opentims_test.d: frame 1 (MS1) in both modes, frame 2 (diaPASEF)
// in MSE mode, where its scans are converted, each with the isolation window of its own scan.
TEST_F(TdfConversion, OpentimsPeaksCarryTheVendorsMzMobilityAndCounts)
{
    const QString input = tdfData("opentims_test.d");
    const std::map<int64_t, double> seconds = frameSeconds(input);
    // frame, scan, tof, intensity, mz, 1/K0 uncompensated, 1/K0 compensated per frame, time
    const std::vector<QStringList> reference = readCsv(tdfData("opentims_test.reference.csv"));
    ASSERT_EQ(reference.size(), 10u);
    for (const char* mode : {"DDS", "MSE"}) {
        SCOPED_TRACE(mode);
        const QString converted = convert(input, mode);
        const DocumentScans document(converted);
        double worstMz = 0.0, worstK0 = 0.0;
        int found = 0;
        for (const QStringList& row : reference) {
            ASSERT_EQ(row.size(), 8);
            const int64_t frameId = row[0].toLongLong();
            const std::vector<DocumentScan>* frame = document.frame(seconds.at(frameId));
            if (frameId == 2 && QString(mode) == "DDS") {
                EXPECT_EQ(frame, nullptr);  // diaPASEF windows are read in MSE mode only
                continue;
            }
            ASSERT_NE(frame, nullptr) << "frame " << frameId;
            ASSERT_EQ(frame->size(), 918u);
            const double oneOverK0 = row[5].toDouble();
            const DocumentScan* scan = DocumentScans::nearest(*frame, oneOverK0);
            // The scan is the reference's: scans are stored in mobility order.
            EXPECT_EQ(scan - frame->data(), row[1].toLong());
            worstK0 = std::max(worstK0, std::fabs(scan->oneOverK0 - oneOverK0) / oneOverK0);
            const DocumentPoint* point = DocumentScans::nearestPoint(*scan, row[4].toDouble());
            ASSERT_NE(point, nullptr) << "frame " << frameId << " scan " << row[1].toStdString();
            worstMz = std::max(worstMz, ppm(point->mz, row[4].toDouble()));
            EXPECT_EQ(point->signal, row[3].toDouble())
                << "raw count of frame " << frameId << " scan " << row[1].toStdString();
            ++found;
        }
        EXPECT_EQ(found, QString(mode) == "DDS" ? 5 : 10);
        EXPECT_LE(worstMz, 0.01);
        EXPECT_LE(worstK0, 1e-6);
        std::cout << "[ measured ] opentims_test " << mode << ": " << found << " reference peaks, m/z worst " << worstMz
                  << " ppm, 1/K0 worst " << worstK0 << " relative\n";

        // Frame 2 isolates one window per scan k, from k to k + 1 (exclusive): scan k is in its own.
        std::vector<Window> windows;
        for (const QString& row : queryRows(input + "/analysis.tdf",
                                            "SELECT ScanNumBegin, ScanNumEnd, IsolationMz, IsolationWidth, "
                                            "CollisionEnergy FROM DiaFrameMsMsWindows WHERE WindowGroup = (SELECT "
                                            "WindowGroup FROM DiaFrameMsMsInfo WHERE Frame = 2)")) {
            const QStringList v = row.split('|');
            windows.push_back({2, v[0].toLong(), v[1].toLong(), v[2].toDouble(), v[3].toDouble() / 2,
                               v[3].toDouble() / 2, v[4].toDouble()});
        }
        ASSERT_EQ(windows.size(), 918u);
        const std::vector<MsmsScan> scans = msmsScans(converted, input);
        if (QString(mode) == "MSE")
            EXPECT_EQ(expectScansAreTheWindowsScans(scans, windows), 918u);
        else
            EXPECT_TRUE(scans.empty());
    }
}

// The vendor's export of mzdata_diaPASEF.d (frame 1 MS1, frames 2 … 5 diaPASEF with two windows each)
// and the MSE document hold the same: every exported peak is in the document, in the scan of its 1/K0,
// with its m/z, and with the export's intensity once the raw count is scaled as the export does
// (× 100 / AccumulationTime, rounded); every MS/MS scan of the document lies in an exported window with
// its isolation and collision energy; scans per window and peaks are as many on both sides. In DDS mode
// the document holds frame 1.
TEST_F(TdfConversion, DiaPasefRunHoldsExactlyTheVendorExport)
{
    const QString input = tdfData("mzdata_diaPASEF.d");
    const std::map<int64_t, double> seconds = frameSeconds(input);
    std::map<int64_t, double> accumulation;
    for (const QString& row : queryRows(input + "/analysis.tdf", "SELECT Id, AccumulationTime FROM Frames"))
        accumulation[row.section('|', 0, 0).toLongLong()] = row.section('|', 1, 1).toDouble();
    // frame, scan_begin, scan_end, m/z, 1/K0, intensity (scaled)
    const std::vector<QStringList> exported = readCsv(tdfData("mzdata_diaPASEF.vendor-peaks.csv.zst"));
    ASSERT_EQ(exported.size(), 291453u);
    // frame, scan_begin, scan_end, isolation m/z, lower and upper offset, collision energy
    std::vector<Window> windows;
    for (const QStringList& v : readCsv(tdfData("mzdata_diaPASEF.vendor-windows.csv"))) {
        ASSERT_EQ(v.size(), 7);
        windows.push_back({v[0].toLongLong(), v[1].toLong(), v[2].toLong(), v[3].toDouble(), v[4].toDouble(),
                           v[5].toDouble(), v[6].toDouble()});
    }
    ASSERT_EQ(windows.size(), 8u);

    for (const char* mode : {"MSE", "DDS"}) {
        SCOPED_TRACE(mode);
        const QString converted = convert(input, mode);
        const DocumentScans document(converted);
        double worstMz = 0.0, worstK0 = 0.0;
        uint64_t found = 0, expected = 0, missing = 0;
        for (const QStringList& row : exported) {
            ASSERT_EQ(row.size(), 6);
            const int64_t frameId = row[0].toLongLong();
            if (QString(mode) == "DDS" && frameId != 1)
                continue;
            ++expected;
            const std::vector<DocumentScan>* frame = document.frame(seconds.at(frameId));
            ASSERT_NE(frame, nullptr) << "frame " << frameId;
            const double oneOverK0 = row[4].toDouble();
            const DocumentScan* scan = DocumentScans::nearest(*frame, oneOverK0);
            worstK0 = std::max(worstK0, std::fabs(scan->oneOverK0 - oneOverK0) / oneOverK0);
            const DocumentPoint* point = DocumentScans::nearestPoint(*scan, row[3].toDouble());
            const double mzError = point ? ppm(point->mz, row[3].toDouble()) : 1e9;
            const bool sameCount =
                point && std::floor(point->signal * 100.0 / accumulation.at(frameId) + 0.5) == row[5].toDouble();
            if (mzError <= 0.01 && sameCount) {
                ++found;
                worstMz = std::max(worstMz, mzError);
            } else if (++missing <= 5) {
                ADD_FAILURE() << "frame " << frameId << " 1/K0 " << oneOverK0 << " m/z " << row[3].toStdString()
                              << " intensity " << row[5].toStdString() << ": nearest point "
                              << (point ? point->mz : 0.0) << " (" << mzError << " ppm), signal "
                              << (point ? point->signal : 0.0);
            }
        }
        EXPECT_EQ(found, expected);
        EXPECT_EQ(missing, 0u);
        // Nothing beyond the export: as many points as exported peaks.
        EXPECT_EQ(queryValue(converted, "SELECT count(*) FROM ms_specdata").toULongLong(), expected);
        EXPECT_LE(worstMz, 0.01);
        EXPECT_LE(worstK0, 1e-6);

        const std::vector<MsmsScan> scans = msmsScans(converted, input);
        if (QString(mode) == "MSE")
            EXPECT_EQ(expectScansAreTheWindowsScans(scans, windows), 4u * 926u);
        else
            EXPECT_TRUE(scans.empty());
        std::cout << "[ measured ] mzdata_diaPASEF " << mode << ": " << found << " of " << expected
                  << " exported peaks found, " << scans.size() << " MS/MS scans all in exported windows, m/z worst "
                  << worstMz << " ppm, 1/K0 worst " << worstK0 << " relative\n";
    }
}

// The DDA-PASEF run has no vendor peak list; its Precursors table does. Each PasefFrameMsMsInfo row is
// one MS/MS scan with the precursor's m/z and energy, hung below the MS scan made from scan ScanNumber of
// its Parent frame (frames 33 on have a mobility calibration of their own), and the precursor's m/z is
// found among the parent frame's points (exactly, where it was one TOF position).
TEST_F(TdfConversion, PasefRunHangsEveryPrecursorBelowItsParentScan)
{
    const QString input = tdfData("mzmine_lc-tims-ms-pasef-a.d");
    const std::map<int64_t, double> seconds = frameSeconds(input);
    const QStringList precursors =
        queryRows(input + "/analysis.tdf",
                  "SELECT printf('%.6f', p.LargestPeakMz), i.CollisionEnergy, p.Parent, p.ScanNumber FROM "
                  "PasefFrameMsMsInfo i JOIN Precursors p ON p.Id = i.Precursor ORDER BY i.Frame, i.ScanNumBegin");
    ASSERT_EQ(precursors.size(), 116);
    for (const char* mode : {"DDS", "MSE"}) {
        SCOPED_TRACE(mode);
        const QString document = convert(input, mode);
        // The parent as its frame's time and its place among that frame's MS scans.
        const QStringList scans =
            queryRows(document,
                      "SELECT printf('%.6f', m.precursor_mz), m.collision_energy, p.time, p.scan_index - (SELECT "
                      "min(f.scan_index) FROM scans f WHERE f.time = p.time AND f.mass_spec_pos = 1) FROM "
                      "msms_scandata m JOIN scans s ON s.id = m.scan_id JOIN scans p ON p.id = m.parent_scan_id "
                      "ORDER BY s.scan_index");
        ASSERT_EQ(scans.size(), precursors.size());
        int parentsMatched = 0;
        for (int i = 0; i < scans.size(); ++i) {
            const QStringList p = precursors[i].split('|');
            const QString expected =
                QString("%1|%2|%3|%4")
                    .arg(p[0], QString::number(p[1].toDouble(), 'f', 1))
                    .arg(QString::number(std::round(seconds.at(p[2].toLongLong()) / 60.0 * 1e6) / 1e6))
                    .arg(std::lround(p[3].toDouble()));
            EXPECT_EQ(scans[i], expected) << i;
            parentsMatched += scans[i] == expected;
        }
        std::cout << "[ measured ] mzmine PASEF " << mode << ": " << parentsMatched << " of " << precursors.size()
                  << " precursors below scan ScanNumber of their Parent frame\n";
    }

    const DocumentScans points(convert(input, "DDS"));
    int exact = 0;
    double worstExact = 0.0;
    for (const QString& row : queryRows(input + "/analysis.tdf", "SELECT LargestPeakMz, Parent FROM Precursors")) {
        const double target = row.section('|', 0, 0).toDouble();
        const std::vector<DocumentScan>* frame = points.frame(seconds.at(row.section('|', 1, 1).toLongLong()));
        ASSERT_NE(frame, nullptr);
        double nearest = 1e9;
        for (const DocumentScan& scan : *frame)
            if (const DocumentPoint* point = DocumentScans::nearestPoint(scan, target))
                nearest = std::min(nearest, ppm(point->mz, target));
        EXPECT_LT(nearest, 10.0) << "precursor at m/z " << target;
        if (nearest < 1e-6) {
            ++exact;
            worstExact = std::max(worstExact, nearest);
        }
    }
    EXPECT_GE(exact, 10);
    std::cout << "[ measured ] mzmine PASEF: " << exact << " precursors equal a document point's m/z, worst "
              << worstExact << " ppm\n";
}

}  // namespace
