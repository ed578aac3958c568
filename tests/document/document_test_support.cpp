/*
 * Test helpers that reach a document file from outside the code under test, limit how large this
 * process may grow a file, or fill a document through the writer's own insert calls. executeSql
 * runs raw statements through the sqlite3 library on a handle of its own. FileSizeLimit lowers the
 * soft RLIMIT_FSIZE and ignores SIGXFSZ for its lifetime, and its destructor puts both back.
 * writeFilledDocument drives orvo::DocumentDatabase directly: each insert returns the id of its
 * row, and that id is passed into the inserts of the rows that depend on it. documentTables gives
 * the fixed table list the tests walk.
 */
#include "document_test_support.h"

#include "document/document_database.h"
#include "model/acquisition.h"

#include <sqlite3.h>
#include <sys/resource.h>
#include <csignal>
#include <stdexcept>

namespace documenttest {

// Opens its own sqlite3 handle, independent of any Qt connection, runs the statements in list
// order and closes the handle on every exit path. No transaction wraps the list, so statements
// before a failing one stay applied unless the list itself opens one.
void executeSql(const QString& path, const QStringList& statements)
{
    sqlite3* db = nullptr;
    // sqlite3_open can hand back a handle even when it fails, so the handle is closed before
    // throwing.
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
    for (const QString& statement : statements) {
        char* error = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            // sqlite3_exec may leave the message null, in which case "?" is reported; the text is
            // copied into a std::string before sqlite3_free releases it.
            const std::string message = error ? error : "?";
            sqlite3_free(error);
            sqlite3_close(db);
            throw std::runtime_error("statement failed: " + statement.toStdString() + ": " + message);
        }
    }
    sqlite3_close(db);
}

// Reads the current limits first, so only the soft limit changes and the hard limit is written
// back unchanged. The constructor either completes or throws with the earlier SIGXFSZ disposition
// restored.
FileSizeLimit::FileSizeLimit(unsigned long long bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot read the file size limit");
    savedLimit_ = limit.rlim_cur;
    // Without this, the first write past the limit would kill the process instead of failing.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // A soft limit above the hard limit makes setrlimit fail, which lands in the error branch
    // below.
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        std::signal(SIGXFSZ, savedHandler_);
        throw std::runtime_error("cannot set the file size limit");
    }
}

// Restores in reverse order: the saved soft limit first, while SIGXFSZ is still ignored, then the
// earlier signal handler.
FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedLimit_;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, savedHandler_);
}

}  // namespace documenttest

namespace documenttest {

// A function-local static, built once on first call and shared by every caller; tableDigests walks
// it in this order, and the row identity test compares its size with the number of digest lines.
const QStringList& documentTables()
{
    static const QStringList tables{"info",
                                    "acquisitions",
                                    "acq_info",
                                    "scan_groups",
                                    "scan_group_types",
                                    "scan_group_chunks",
                                    "scan_group_chunk_mzs",
                                    "scan_group_chunk_ccs",
                                    "scans",
                                    "msms_scandata",
                                    "ms_specdata",
                                    "ms_saturated_data",
                                    "uv_scan_groups",
                                    "uv_scans",
                                    "uv_specdata",
                                    "radio_acquisitions",
                                    "radio_chromatograms",
                                    "radio_chromatogram_data",
                                    "fluo_acquisitions",
                                    "fluo_chromatograms",
                                    "fluo_chromatogram_data",
                                    "mrm_transition"};
    return tables;
}

namespace {

// Each insert call reports success as a bool; this turns a false into an exception naming the
// step, so building the fixture stops at the first failed insert.
void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("writing the test document failed at ") + what);
}

// Points climb by 0.5 in m/z and by 1 in signal from 100, and only index 1 can be flagged.
// Example: spectrumOf(3, 100.0, true) yields (100.0, 100), (100.5, 101, saturated), (101.0, 102).
nolda::Spectrum spectrumOf(int points, double firstMz, bool saturateSecond)
{
    nolda::Spectrum spectrum;
    for (int i = 0; i < points; ++i)
        spectrum.append(firstMz + i * 0.5, static_cast<float>(100 + i), saturateSecond && i == 1);
    return spectrum;
}

// One scan row with its points and MS/MS data, then its children: ids as the exporter links them.
void writeScan(orvo::DocumentDatabase& db, const nolda::ScanBase& scan, uint32_t groupId, uint32_t parentId)
{
    // The id the database assigns to this row, not scan.id(), is what the children receive as
    // parentId; a top-level call passes 0.
    uint32_t scanId = 0;
    require(db.insertScan(scan, groupId, scanId), "scan");
    require(db.insertSpectrum(scanId, scan.spectrum()), "spectrum");
    // Only MS/MS scans get an msms row; an MS scan gets just its scan and spectrum rows.
    if (const auto* msms = dynamic_cast<const nolda::MSMSScan*>(&scan))
        require(db.insertMsmsScanData(scanId, *msms, parentId), "msms");
    for (const auto& child : scan.children())
        writeScan(db, *child, groupId, scanId);
}

}  // namespace

// Row counts grow with scale: scale acquisitions, each with scale + 1 groups of scale + 1
// four-scan trees plus one orphan. Scale 1 gives 1 × 2 × (2 × 4 + 1) = 18 scan rows; scale 2 gives
// 2 × 3 × (3 × 4 + 1) = 78.
void writeFilledDocument(const QString& path, int scale)
{
    orvo::DocumentDatabase db(QStringLiteral("lcms/test_fixture"));
    require(db.open(path, true), "open");
    for (int a = 0; a < scale; ++a) {
        nolda::Acquisition acquisition;
        // The name carries both scale and loop index, so acquisitions from documents of different
        // scales never share a name.
        acquisition.setName(QStringLiteral("acquisition %1.%2").arg(scale).arg(a));
        acquisition.setMode(nolda::Mode::DDS);
        acquisition.setDevice(nolda::Device::ThermoOrbitrap);
        acquisition.setIncubationTime(1.5 * scale);
        uint32_t acquisitionId = 0;
        require(db.insertAcquisition(acquisition, {QStringLiteral("compound %1").arg(a)}, acquisitionId), "acq");
        require(db.insertAcquisitionInfo(acquisitionId, "operator", "O'Neil"), "info");

        // Group indices restart at 0 in each acquisition; the returned groupId ties the type,
        // chunks and scans to this group.
        for (int g = 0; g < scale + 1; ++g) {
            uint32_t groupId = 0;
            require(db.insertScanGroup(g, acquisitionId, groupId), "group");
            require(db.insertScanGroupType(groupId, nolda::ScanGroupType::DDS, 10.0 * g), "group type");
            require(db.insertScanGroupChunks(groupId, {nolda::ScanGroupChunk(0, nolda::ChunkType::IM, 1.0, 2.0),
                                                       nolda::ScanGroupChunk(1, nolda::ChunkType::MZ, 2.0, 3.0)}),
                    "chunks");
            require(db.insertChunkMzs(groupId, {{1, {{100.0 + g, 1.5}, {200.0 + g, 2.5}}}}), "chunk mzs");
            require(db.insertChunkCcs(groupId, {{1, {{2, {{300.0 + g, 150.0}}}}}}), "chunk ccs");

            // An MS scan with two MS/MS children, one with a child of its own; an orphan MS/MS scan.
            for (int s = 0; s < scale + 1; ++s) {
                nolda::MSScan scan;
                // Ids within one tree are 10s, 10s + 1, 10s + 2 and 10s + 5, so they stay apart
                // from other trees and from the orphan's 999 while s stays below 99.
                scan.setId(10 * s);
                scan.setStartTime(0.1 * s + g);
                scan.setMassSpecPos(1);
                scan.setPolarity(nolda::Polarity::Positive);
                scan.setInSourceCE(5.0);
                // Spectrum length is 3 + s, so the MS scans of one group differ in their number of
                // point rows.
                scan.setSpectrum(spectrumOf(3 + s, 100.0, true));
                for (int c = 0; c < 2; ++c) {
                    auto* child = new nolda::MSMSScan;
                    child->setId(10 * s + c + 1);
                    child->setMassSpecPos(2);
                    child->setPrecursor(400.0 + c, 1.0);
                    child->setActivation(nolda::Activation::CID);
                    child->setSpectrum(spectrumOf(2, 50.0, c == 0));
                    child->setParent(&scan);
                    scan.addChild(child);
                }
                // The grandchild hangs below the first child and receives that child's database id
                // as its parent in writeScan.
                auto* grandchild = new nolda::MSMSScan;
                grandchild->setId(10 * s + 5);
                grandchild->setMassSpecPos(3);
                grandchild->setPrecursor(300.0, 0.0);
                grandchild->setSpectrum(spectrumOf(2, 20.0, false));
                grandchild->setParent(scan.children()[0].get());
                scan.children()[0]->addChild(grandchild);
                // Written with parent 0: the MS scan itself gets no msms row, and its children
                // receive its database id.
                writeScan(db, scan, groupId, 0);
            }
            nolda::MSMSScan orphan;
            orphan.setId(999);
            orphan.setMassSpecPos(2);
            orphan.setPrecursor(555.5, 2.0);
            orphan.setSpectrum(spectrumOf(2, 70.0, true));
            // The orphan is an MS/MS scan at top level, so its msms row is written with parent 0.
            writeScan(db, orphan, groupId, 0);
        }

        // One UV group per acquisition, indexed by the acquisition's loop index.
        uint32_t uvGroupId = 0;
        require(db.insertUVScanGroup(a, acquisitionId, uvGroupId), "uv group");
        for (int u = 0; u < scale + 1; ++u) {
            nolda::UVScan uv(u, 0.2 * u);
            uv.addPoint(200.0f, 1.0f);
            uv.addPoint(210.0f, 2.0f + u);
            require(db.insertUVScan(uvGroupId, uv), "uv scan");
        }
        uint32_t radioId = 0;
        require(db.insertRadioAcquisition("radio", acquisitionId, radioId), "radio");
        // One trace of scale + 2 points feeds both the radio and the fluorescence chromatogram.
        nolda::Trace trace("trace");
        for (int t = 0; t < scale + 2; ++t)
            trace.addPoint(0.5 * t, 10.0f * t);
        require(db.insertRadioChromatogram(radioId, trace), "radio trace");
        uint32_t fluoId = 0;
        require(db.insertFluoAcquisition("fluo", acquisitionId, fluoId), "fluo");
        require(db.insertFluoChromatogram(fluoId, trace), "fluo trace");
        // One MRM precursor per acquisition, 500 + a, with two products.
        require(db.insertMrmTransitions(acquisitionId, {{500.0 + a, {100.0, 150.0}}}), "mrm");
    }
    require(db.close(), "close");
}

}  // namespace documenttest
