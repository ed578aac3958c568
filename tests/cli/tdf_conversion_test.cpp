// timsTOF acquisitions through the built program: generated ones with their progress and failure
// chain, and the three real acquisitions of ../shared/data/tdf in DDS and MSE mode, checked against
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

TEST_F(TdfConversion, RealAcquisitionsConvertInBothModes)
{
    VENTREL_REQUIRE_SHARED_DATA("tdf");
    struct Expected {
        const char* name;
        int dds;  // scans in DDS mode
        int mse;  // scans in MSE mode
    };
    // DDS: MS scans and PASEF precursors; MSE adds the diaPASEF scans that lie in a window.
    // mzdata_diaPASEF in MSE: the scan at the end of each window is taken into it, so every scan is kept.
    for (const Expected& e : {Expected{"opentims_test.d", 918, 918 + 918}, Expected{"mzdata_diaPASEF.d", 927, 5 * 927},
                              Expected{"mzmine_lc-tims-ms-pasef-a.d", 42 * 1065 + 116, 42 * 1065 + 116}}) {
        SCOPED_TRACE(e.name);
        const QString input = tdfData(e.name);
        ASSERT_TRUE(QFileInfo(input).isDir());
        for (const char* mode : {"DDS", "MSE"}) {
            ProgramRun run;
            const QString document = convert(input, mode, &run);
            const int scans = queryValue(document, "SELECT count(*) FROM scans").toInt();
            EXPECT_EQ(scans, QString(mode) == "DDS" ? e.dds : e.mse) << mode;
            EXPECT_EQ(queryRows(document, "SELECT mode, device FROM acquisitions"),
                      QStringList{QString(mode) + "|Bruker Q-TOF"});
            for (const QString& line : run.problems())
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

// The ten vendor reference peaks of opentims_test.d: frame 1 (MS1) in both modes, frame 2 (diaPASEF)
// in MSE mode, where its scans are converted.
TEST_F(TdfConversion, OpentimsPeaksCarryTheVendorsMzMobilityAndCounts)
{
    VENTREL_REQUIRE_SHARED_DATA("tdf/opentims_test.d");
    const QString input = tdfData("opentims_test.d");
    const std::map<int64_t, double> seconds = frameSeconds(input);
    // frame, scan, tof, intensity, mz, 1/K0 uncompensated, 1/K0 compensated per frame, time
    const std::vector<QStringList> reference = readCsv(tdfData("opentims_test.reference.csv"));
    ASSERT_EQ(reference.size(), 10u);
    for (const char* mode : {"DDS", "MSE"}) {
        SCOPED_TRACE(mode);
        const DocumentScans document(convert(input, mode));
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
    }
}

// Every peak of the vendor's export of mzdata_diaPASEF.d (frame 1 MS1, frames 2 … 5 diaPASEF) is in the
// MSE document, in the scan of its 1/K0, with its m/z, and with the export's intensity once the raw
// count is scaled as the export does (× 100 / AccumulationTime, rounded). In DDS mode frame 1's are.
TEST_F(TdfConversion, DiaPasefRunHoldsEveryPeakOfTheVendorExport)
{
    VENTREL_REQUIRE_SHARED_DATA("tdf/mzdata_diaPASEF.d");
    const QString input = tdfData("mzdata_diaPASEF.d");
    const std::map<int64_t, double> seconds = frameSeconds(input);
    std::map<int64_t, double> accumulation;
    for (const QString& row : queryRows(input + "/analysis.tdf", "SELECT Id, AccumulationTime FROM Frames"))
        accumulation[row.section('|', 0, 0).toLongLong()] = row.section('|', 1, 1).toDouble();
    // frame, scan_begin, scan_end, m/z, 1/K0, intensity (scaled)
    const std::vector<QStringList> exported = readCsv(tdfData("mzdata_diaPASEF.vendor-peaks.csv"));
    ASSERT_GT(exported.size(), 290000u);

    for (const char* mode : {"MSE", "DDS"}) {
        SCOPED_TRACE(mode);
        const DocumentScans document(convert(input, mode));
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
        EXPECT_LE(worstMz, 0.01);
        EXPECT_LE(worstK0, 1e-6);
        std::cout << "[ measured ] mzdata_diaPASEF " << mode << ": " << found << " of " << expected
                  << " exported peaks found, m/z worst " << worstMz << " ppm, 1/K0 worst " << worstK0 << " relative\n";
    }
}

// The DDA-PASEF run has no vendor peak list; its Precursors table does. Each PasefFrameMsMsInfo row is
// one MS/MS scan with the precursor's m/z and energy, hung below an MS scan of its parent frame, and the
// precursor's m/z is found among the parent frame's points (exactly, where it was one TOF position).
TEST_F(TdfConversion, PasefRunHangsEveryPrecursorBelowItsParentFrame)
{
    VENTREL_REQUIRE_SHARED_DATA("tdf/mzmine_lc-tims-ms-pasef-a.d");
    const QString input = tdfData("mzmine_lc-tims-ms-pasef-a.d");
    const std::map<int64_t, double> seconds = frameSeconds(input);
    const QString document = convert(input, "DDS");
    const QStringList precursors =
        queryRows(input + "/analysis.tdf",
                  "SELECT printf('%.6f', p.LargestPeakMz), i.CollisionEnergy, p.Parent FROM PasefFrameMsMsInfo i JOIN "
                  "Precursors p ON p.Id = i.Precursor ORDER BY i.Frame, i.ScanNumBegin");
    const QStringList scans =
        queryRows(document,
                  "SELECT printf('%.6f', m.precursor_mz), m.collision_energy, p.time FROM msms_scandata m JOIN scans s "
                  "ON s.id = m.scan_id JOIN scans p ON p.id = m.parent_scan_id ORDER BY s.scan_index");
    ASSERT_EQ(scans.size(), precursors.size());
    ASSERT_EQ(scans.size(), 116);
    for (int i = 0; i < scans.size(); ++i) {
        const QStringList p = precursors[i].split('|');
        EXPECT_EQ(scans[i], QString("%1|%2|%3")
                                .arg(p[0], QString::number(p[1].toDouble(), 'f', 1))
                                .arg(QString::number(std::round(seconds.at(p[2].toLongLong()) / 60.0 * 1e6) / 1e6)))
            << i;
    }

    const DocumentScans points(document);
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
