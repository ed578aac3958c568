// The acquisition exporter: every table's rows, ids and texts for a hand-built acquisition, write
// order and progress, appending, and the failure paths.
#include "document/sql_exporter.h"
#include "document_test_support.h"
#include "model/acquisition.h"
#include "model/exceptions.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using testsupport::LogCapture;
using testsupport::queryRows;
using testsupport::queryValue;

namespace {

// The Qt SQL connection name the exporter is given; the progress test looks the open connection up
// under this name to read the document mid-export.
const QString connection = QStringLiteral("lcms/db_document");

// Builds a spectrum from {m/z, signal, saturated} triples, in the given order.
nolda::Spectrum spectrum(std::initializer_list<nolda::SpectrumPoint> points)
{
    nolda::Spectrum result;
    for (const nolda::SpectrumPoint& point : points)
        result.append(point.mz, point.signal, point.saturated);
    return result;
}

// Every scan gets the same polarity, ionization, analyzer and scan type, so the expected scan rows
// differ only in id, time, stage, in-source CE and chunk index; the spectrum defaults to empty.
template <class Scan>
Scan* makeScan(int32_t id, double time, int32_t stage, nolda::Spectrum points = nolda::Spectrum())
{
    auto* scan = new Scan;
    scan->setId(id);
    scan->setStartTime(time);
    scan->setMassSpecPos(stage);
    scan->setPolarity(nolda::Polarity::Positive);
    scan->setIonization(nolda::Ionization::ESI);
    scan->setAnalyzer(nolda::Analyzer::TOF);
    scan->setScanType(nolda::ScanType::Full);
    scan->setSpectrum(points);
    return scan;
}

// Links both ways: the child records its parent, and the parent adds the child to its children.
void attach(nolda::ScanBase& parent, nolda::MSMSScan* child)
{
    child->setParent(&parent);
    parent.addChild(child);
}

// Touches every table: a DDS group with MS/MS children and a grandchild, an orphan and an empty MS
// scan; a chunked ion-mobility group with chunk m/z and CCS maps; UV; MRM; radio with a trace and an
// empty one; fluorescence.
nolda::Acquisition everyTableAcquisition()
{
    nolda::Acquisition acquisition;
    acquisition.setName("Study 'A'");
    acquisition.setMode(nolda::Mode::MSMS);
    acquisition.setDevice(nolda::Device::BrukerQTof);
    acquisition.setSolution(nolda::Solution::Blank);
    acquisition.setIncubationTime(12.5);

    nolda::ScanGroup& dds = acquisition.appendScanGroup(nolda::ScanGroup(3, nolda::ScanGroupType::DDS, 20.456));
    // A start time of 1.23456789 is expected back as 1.234568, six decimals, in the scans table.
    auto* ms = makeScan<nolda::MSScan>(1, 1.23456789, 1,
                                       spectrum({{100.5, 10, false}, {200.25, 20, true}, {300.125, 30, false}}));
    // Only scan 1 has an in-source CE; every other scan row shows -1.0.
    ms->setInSourceCE(5.0);
    auto* child = makeScan<nolda::MSMSScan>(2, 1.3, 2, spectrum({{50.5, 5, true}}));
    // The second argument sets a window centred on the precursor: 500.0 with 2.0 is stored as
    // 499.0 to 501.0, and 510.0 with 0.5 as 509.75 to 510.25.
    child->setPrecursor(500.0, 2.0);
    child->setCollisionEnergy(35.0);
    child->setActivation(nolda::Activation::CID);
    // MS/MS group 4 appears in the last msms column; scans without one show -1.
    child->setMsmsGroup(4);
    auto* grandchild = makeScan<nolda::MSMSScan>(3, 1.4, 3, spectrum({{25.0, 2.5f, false}}));
    // setPrecursorMZ sets no window, so the window columns stay 0.0; 250.1234567 comes back as
    // 250.123457 and the energy 20.1234567 as 20.1235.
    grandchild->setPrecursorMZ(250.1234567);
    grandchild->setCollisionEnergy(20.1234567);
    grandchild->setActivation(nolda::Activation::HCD);
    attach(*child, grandchild);
    attach(*ms, child);
    // Scan 4 has no spectrum and no activation: no point rows, and an empty activation text.
    auto* second = makeScan<nolda::MSMSScan>(4, 1.5, 2);
    second->setPrecursor(510.0, 0.5);
    attach(*ms, second);
    dds.addScan(ms);
    // The orphan is at top level, so its msms row has parent scan 0; both its points are
    // saturated.
    auto* orphan = makeScan<nolda::MSMSScan>(5, 2.0, 2, spectrum({{60.0, 6, true}, {61.0, 7, true}}));
    orphan->setPrecursorMZ(600.0);
    dds.addScan(orphan);
    // An MS scan with no spectrum still gets a scan row but no point rows.
    dds.addScan(makeScan<nolda::MSScan>(6, 2.5, 1));

    nolda::ScanGroup& mobility =
        acquisition.appendScanGroup(nolda::ScanGroup(7, nolda::ScanGroupType::ChunkImLowEnergyMS, 6.0));
    mobility.addChunk(nolda::ScanGroupChunk(8, nolda::ChunkType::IM, 0.0, 1.0));
    mobility.addChunk(nolda::ScanGroupChunk(9, nolda::ChunkType::IM, 1.0, 2.0));
    // Chunk 2 is set before chunk 1, and chunk 1's m/z values are given out of order; the expected
    // rows come out ordered by chunk index, then by m/z.
    mobility.setChunkMzs(2, {{300.0, 3.0}});
    mobility.setChunkMzs(1, {{200.25, 2.5}, {100.5, 1.5}});
    // CCS rows likewise come out by m/z (400 before 410); the last column of each row is the inner
    // key.
    mobility.setChunkCcs({{1, {{2, {{410.0, 160.0}}}, {1, {{400.0, 150.0}}}}}});
    for (int i = 0; i < 4; ++i) {
        auto* scan = makeScan<nolda::MSScan>(10 + i, 3.0 + i, 1, spectrum({{110.0 + i, 1.0f + i, false}}));
        // Chunk indices alternate 1, 2, 1, 2 over scans 10 to 13, which the scan rows show in
        // their last column.
        scan->setChunkIndex(1 + i % 2);
        mobility.addScan(scan);
    }

    nolda::UVScanGroup& uv = acquisition.appendUVScanGroup(nolda::UVScanGroup(2));
    // addPoint is called on what addScan returns, and lastScan() then adds a second point to scan
    // 0; scan 1 gets one point.
    uv.addScan(nolda::UVScan(0, 0.5)).addPoint(254.0f, 0.5f);
    uv.lastScan()->addPoint(280.0f, 0.25f);
    uv.addScan(nolda::UVScan(1, 1.0)).addPoint(254.0f, 0.75f);

    // The expected rows list precursor 200.0 first, while the two products of 300.5 keep their
    // insertion order.
    acquisition.addMrmTransition(300.5, 150.25);
    acquisition.addMrmTransition(300.5, 120.0);
    acquisition.addMrmTransition(200.0, 100.0);

    nolda::TraceAcquisition radio("Radio 'R'");
    nolda::Trace f18("F18");
    f18.addPoint(1.0, 20.0f);
    // Points are added out of time order; the expected data rows come out sorted by time, 0.5
    // before 1.0.
    f18.addPoint(0.5, 10.0f);
    radio.appendTrace(f18);
    // The empty trace still gets a chromatogram row, but no data rows.
    radio.appendTrace(nolda::Trace("empty"));
    acquisition.setRadio(radio);
    nolda::TraceAcquisition fluo("FL");
    nolda::Trace excitation("ex350");
    excitation.addPoint(0.25, 1.5f);
    fluo.appendTrace(excitation);
    acquisition.setFluo(fluo);
    return acquisition;
}

QMultiMap<QString, QString> metadata()
{
    QMultiMap<QString, QString> pairs;
    pairs.insert("sample", "S1");
    pairs.insert("operator", "ann");
    // Two values under one key: QMultiMap yields the latest insertion first, and the expected
    // acq_info rows list bob before ann, after the compound names.
    pairs.insert("operator", "bob");
    return pairs;
}

// Names with single quotes and a literal %1, all expected back verbatim in acq_info.
const QStringList compoundNames{"caffeine", "O'Brien's compound", "theo%1"};

class SQLExporterTest : public ::testing::Test {
protected:
    // Each test gets its own temporary directory; path() defaults to out.db inside it, so repeated
    // exports within one test hit the same file.
    QString path(const QString& name = QStringLiteral("out.db")) const { return dir.filePath(name); }
    QTemporaryDir dir;
    orvo::SQLExporter exporter;
};

TEST_F(SQLExporterTest, EveryTableGetsExactlyTheExpectedRows)
{
    LogCapture log;
    QSignalSpy started(&exporter, &orvo::SQLExporter::exportStarted);
    QSignalSpy finished(&exporter, &orvo::SQLExporter::exportFinished);
    ASSERT_TRUE(
        exporter.exportAcquisition(everyTableAcquisition(), path(), false, connection, compoundNames, metadata()));
    ASSERT_EQ(started.size(), 1);
    // exportStarted carries an empty text and 0 as its two arguments here.
    EXPECT_EQ(started[0][0].toString(), "");
    EXPECT_EQ(started[0][1].toUInt(), 0u);
    EXPECT_EQ(finished.size(), 1);
    // The INFO line is expected exactly as logged, with the radio name and a 1.
    EXPECT_EQ(log.at(kelt::log::INFO), QStringList({"Checking if there are RAD adquisition data:: Radio 'R' 1 "}));

    const QString db = path();
    EXPECT_EQ(queryRows(db, "SELECT * FROM acquisitions"), QStringList({"1|Study 'A'|MSMS|Bruker Q-TOF|BLANK|12.5"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM acq_info ORDER BY id"),
              QStringList({"1|1|Compound_Name|caffeine", "2|1|Compound_Name|O'Brien's compound",
                           "3|1|Compound_Name|theo%1", "4|1|operator|bob", "5|1|operator|ann", "6|1|sample|S1"}));
    // Scan group rows hold the id, the model's group index (3 and 7) and the acquisition id.
    EXPECT_EQ(queryRows(db, "SELECT * FROM scan_groups ORDER BY id"), QStringList({"1|3|1", "2|7|1"}));
    // The group type value is stored rounded to two decimals: 20.456 becomes 20.46.
    EXPECT_EQ(queryRows(db, "SELECT * FROM scan_group_types ORDER BY id"),
              QStringList({"1|1|DDS|20.46", "2|2|Chunk IM Low-Energy MS|6.0"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM scan_group_chunks ORDER BY id"),
              QStringList({"1|2|1|IM|0.0|1.0", "2|2|2|IM|1.0|2.0"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM scan_group_chunk_mzs ORDER BY id"),
              QStringList({"1|2|1|100.5|1.5", "2|2|1|200.25|2.5", "3|2|2|300.0|3.0"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM scan_group_chunk_ccs ORDER BY id"),
              QStringList({"1|2|1|400.0|150.0|1", "2|2|1|410.0|160.0|2"}));
    // Depth-first: a scan, then its descendants; an MS/MS scan below a parent carries the group of its
    // top-level ancestor.
    EXPECT_EQ(queryRows(db, "SELECT * FROM scans ORDER BY id"),
              QStringList({"1|1|1|1.234568|1|+|ESI|TOF|FULL|5.0|-1", "2|2|1|1.3|2|+|ESI|TOF|FULL|-1.0|-1",
                           "3|3|1|1.4|3|+|ESI|TOF|FULL|-1.0|-1", "4|4|1|1.5|2|+|ESI|TOF|FULL|-1.0|-1",
                           "5|5|1|2.0|2|+|ESI|TOF|FULL|-1.0|-1", "6|6|1|2.5|1|+|ESI|TOF|FULL|-1.0|-1",
                           "7|10|2|3.0|1|+|ESI|TOF|FULL|-1.0|1", "8|11|2|4.0|1|+|ESI|TOF|FULL|-1.0|2",
                           "9|12|2|5.0|1|+|ESI|TOF|FULL|-1.0|1", "10|13|2|6.0|1|+|ESI|TOF|FULL|-1.0|2"}));
    // Columns: scan id, precursor, parent scan id (1 for the MS scan's children, 2 for the
    // grandchild, 0 for the orphan), collision energy, activation, window low and high, MS/MS
    // group.
    EXPECT_EQ(queryRows(db, "SELECT * FROM msms_scandata ORDER BY scan_id"),
              QStringList({"2|500.0|1|35.0|CID|499.0|501.0|4", "3|250.123457|2|20.1235|HCD|0.0|0.0|-1",
                           "4|510.0|1|0.0||509.75|510.25|-1", "5|600.0|0|0.0||0.0|0.0|-1"}));
    // Point rows reference scan ids; scans 4 and 6 have empty spectra and add none, so ids run 1
    // to 11 without gaps.
    EXPECT_EQ(queryRows(db, "SELECT * FROM ms_specdata ORDER BY id"),
              QStringList({"1|1|100.5|10.0", "2|1|200.25|20.0", "3|1|300.125|30.0", "4|2|50.5|5.0", "5|3|25.0|2.5",
                           "6|5|60.0|6.0", "7|5|61.0|7.0", "8|7|110.0|1.0", "9|8|111.0|2.0", "10|9|112.0|3.0",
                           "11|10|113.0|4.0"}));
    // Saturated rows name point ids: point 2 (200.25), point 4 (50.5) and points 6 and 7 of the
    // orphan.
    EXPECT_EQ(queryRows(db, "SELECT * FROM ms_saturated_data ORDER BY id"), QStringList({"1|2", "2|4", "3|6", "4|7"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM uv_scan_groups"), QStringList({"1|2|1"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM uv_scans ORDER BY id"), QStringList({"1|0|1|0.5", "2|1|1|1.0"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM uv_specdata ORDER BY id"),
              QStringList({"1|1|254.0|0.5", "2|1|280.0|0.25", "3|2|254.0|0.75"}));
    // Ids follow precursor order, not insertion order.
    EXPECT_EQ(queryRows(db, "SELECT * FROM mrm_transition ORDER BY id"),
              QStringList({"1|200.0|100.0|1", "2|300.5|150.25|1", "3|300.5|120.0|1"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM radio_acquisitions"), QStringList({"1|1|Radio 'R'"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM radio_chromatograms ORDER BY id"), QStringList({"1|1|F18", "2|1|empty"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM radio_chromatogram_data ORDER BY id"),
              QStringList({"1|1|0.5|10.0", "2|1|1.0|20.0"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM fluo_acquisitions"), QStringList({"1|1|FL"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM fluo_chromatograms"), QStringList({"1|1|ex350"}));
    EXPECT_EQ(queryRows(db, "SELECT * FROM fluo_chromatogram_data"), QStringList({"1|1|0.25|1.5"}));
    // The info table holds exactly these three format rows, in insert order.
    EXPECT_EQ(queryRows(db, "SELECT * FROM info ORDER BY rowid"),
              QStringList({"FORMAT_MAJOR|0", "FORMAT_MINOR|9", "FORMAT_PATCH|0"}));
    // An "ok" from integrity_check shows the file is a well-formed database after the export.
    EXPECT_EQ(queryValue(db, "PRAGMA integrity_check"), "ok");
}

// Progress: each counted scan after its descendants, chunk-2 scans not counted, then each UV scan.
// At every signal the slot looks at what the open document holds so far.
TEST_F(SQLExporterTest, ProgressFollowsTheWriteOrder)
{
    QStringList seen;
    // database(connection, false) returns the exporter's already-open connection without opening a
    // new one, so the query sees rows written so far in the export's transaction.
    QObject::connect(&exporter, &orvo::SQLExporter::exportAdvanced, [&](unsigned int position) {
        QSqlQuery query(QSqlDatabase::database(connection, false));
        query.exec("SELECT (SELECT max(id) FROM scans), (SELECT count(*) FROM uv_scans)");
        query.next();
        seen << QString("%1:%2/%3").arg(position).arg(query.value(0).toInt()).arg(query.value(1).toInt());
    });
    ASSERT_TRUE(exporter.exportAcquisition(everyTableAcquisition(), path(), false, connection, {}, {}));
    // Scan 1 is written, then 2 and 3; the grandchild and the child signal at max id 3; scan 4
    // signals, then scan 1 (3:4, 4:4); 5, 6 and 7 follow; scan 8 is chunk 2 and silent, so
    // position 8 comes after scan 9; scan 10 is silent too, and positions 9 and 10 follow the two
    // UV scans.
    EXPECT_EQ(seen, QStringList(
                        {"1:3/0", "2:3/0", "3:4/0", "4:4/0", "5:5/0", "6:6/0", "7:7/0", "8:9/0", "9:10/1", "10:10/2"}));
}

TEST_F(SQLExporterTest, AppendAddsASecondAcquisitionWithFreshIds)
{
    const nolda::Acquisition acquisition = everyTableAcquisition();
    ASSERT_TRUE(exporter.exportAcquisition(acquisition, path(), false, connection, compoundNames, metadata()));
    // The second export appends the same acquisition without compound names or metadata.
    ASSERT_TRUE(exporter.exportAcquisition(acquisition, path(), true, connection, {}, {}));
    const QString db = path();
    EXPECT_EQ(queryRows(db, "SELECT id, name FROM acquisitions"), QStringList({"1|Study 'A'", "2|Study 'A'"}));
    // Scan groups 3 and 4 belong to acquisition 2 and keep the model indices 3 and 7.
    EXPECT_EQ(queryRows(db, "SELECT id, scan_group_index, acquisition_id FROM scan_groups ORDER BY id"),
              QStringList({"1|3|1", "2|7|1", "3|3|2", "4|7|2"}));
    // The second acquisition's MS/MS rows point at its own scans.
    EXPECT_EQ(queryRows(db, "SELECT scan_id, parent_scan_id FROM msms_scandata WHERE scan_id > 10 ORDER BY scan_id"),
              QStringList({"12|11", "13|12", "14|11", "15|0"}));
    // The second acquisition's scans take ids 11 to 20, so its 11 point rows, ids 12 on, start at
    // scan 11.
    EXPECT_EQ(queryRows(db, "SELECT count(*), min(scan_id) FROM ms_specdata WHERE id > 11"), QStringList({"11|11"}));
    EXPECT_EQ(queryRows(db, "SELECT id, acquisition_id FROM uv_scan_groups"), QStringList({"1|1", "2|2"}));
    EXPECT_EQ(queryRows(db, "SELECT acquisition_id, count(*) FROM mrm_transition GROUP BY acquisition_id"),
              QStringList({"1|3", "2|3"}));
    EXPECT_EQ(queryRows(db, "SELECT id, acquisition_id FROM radio_acquisitions"), QStringList({"1|1", "2|2"}));
    // Chromatograms 3 and 4 belong to radio acquisition 2.
    EXPECT_EQ(queryRows(db, "SELECT radio_acquisition_id, name FROM radio_chromatograms WHERE id > 2"),
              QStringList({"2|F18", "2|empty"}));
    // Appending leaves the info table at its three rows.
    EXPECT_EQ(queryValue(db, "SELECT count(*) FROM info"), "3");
    EXPECT_EQ(queryValue(db, "PRAGMA integrity_check"), "ok");

    // Without append the file is replaced.
    ASSERT_TRUE(exporter.exportAcquisition(acquisition, path(), false, connection, {}, {}));
    // The replaced file holds one acquisition's rows again: 1 acquisition and 10 scans.
    EXPECT_EQ(queryValue(db, "SELECT count(*) FROM acquisitions"), "1");
    EXPECT_EQ(queryValue(db, "SELECT count(*) FROM scans"), "10");
}

// An acquisition whose mode has no text form throws out of the export; the document it was going into
// never appears, and a document already at the path stays as it was, replaced or appended to.
TEST_F(SQLExporterTest, UnsetModeFailsBeforeTheAcquisitionRowAndChangesNothing)
{
    nolda::Acquisition acquisition = everyTableAcquisition();
    // Mode None is the mode with no text form.
    acquisition.setMode(nolda::Mode::None);
    QSignalSpy finished(&exporter, &orvo::SQLExporter::exportFinished);
    // Wraps the call so that a missing Abort fails the test; FAIL() returns only from the lambda.
    const auto exportUnsetMode = [&](bool append) {
        try {
            exporter.exportAcquisition(acquisition, path(), append, connection, compoundNames, metadata());
            FAIL() << "no Abort";
        } catch (const nolda::Abort& abort) {
            EXPECT_STREQ(abort.what(), "ABORT(Unexpected acquisition mode)");
        }
    };
    // Into a fresh path: the directory must stay empty afterwards.
    exportUnsetMode(false);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    // Then a good document is put at the path and its bytes kept; neither a replacing nor an
    // appending failed export may change them.
    ASSERT_TRUE(exporter.exportAcquisition(everyTableAcquisition(), path(), false, connection, {}, {}));
    const QByteArray before = testsupport::readFileBytes(path());
    for (bool append : {false, true}) {
        exportUnsetMode(append);
        EXPECT_EQ(testsupport::readFileBytes(path()), before) << (append ? "append" : "replace");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.db"}));
    // Only the successful export emitted exportFinished.
    EXPECT_EQ(finished.size(), 1);
    // After the Abort, the named connection is no longer open.
    EXPECT_FALSE(QSqlDatabase::database(connection, false).isOpen());
}

TEST_F(SQLExporterTest, TracesAreWrittenOnlyWhenThereAreAny)
{
    struct Case {
        const char* radioName;
        int radioTraces;
        const char* fluoName;
        int fluoTraces;
        QStringList radioRows;
        QStringList fluoRows;
        const char* logged;
    };
    // Case 1: an unnamed radio with a trace and a named fluorescence without traces, and neither
    // table gets a row. Case 2: a named radio without traces and an unnamed fluorescence with one
    // trace, and both get a row, the radio one with no chromatograms.
    const Case cases[] = {
        {"", 1, "FL", 0, {}, {}, "Checking if there are RAD adquisition data::  0 "},
        {"R", 0, "", 1, {"1|1|R"}, {"1|1|"}, "Checking if there are RAD adquisition data:: R 1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        nolda::Acquisition acquisition;
        acquisition.setMode(nolda::Mode::MRM);
        // Both are built from the case's name and trace count and set on an MRM acquisition with
        // no scans.
        nolda::TraceAcquisition radio(c.radioName), fluo(c.fluoName);
        for (int i = 0; i < c.radioTraces; ++i)
            radio.appendTrace(nolda::Trace("r"));
        for (int i = 0; i < c.fluoTraces; ++i)
            fluo.appendTrace(nolda::Trace("f"));
        acquisition.setRadio(radio);
        acquisition.setFluo(fluo);
        LogCapture log;
        // Each case replaces out.db, so the queries see only that case's rows.
        ASSERT_TRUE(exporter.exportAcquisition(acquisition, path(), false, connection, {}, {}));
        EXPECT_EQ(log.at(kelt::log::INFO), QStringList({c.logged}));
        EXPECT_EQ(queryRows(path(), "SELECT * FROM radio_acquisitions"), c.radioRows);
        EXPECT_EQ(queryRows(path(), "SELECT * FROM fluo_acquisitions"), c.fluoRows);
        // Expects 0 chromatograms when no radio row is written, otherwise the case's trace count
        // (0 in case 2).
        EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM radio_chromatograms"),
                  QString::number(c.radioRows.isEmpty() ? 0 : c.radioTraces));
    }
}

// A write that fails half-way is one transaction that never happened: a new document does not
// appear, an append is rolled back.
TEST_F(SQLExporterTest, AFailedWriteChangesNothing)
{
    nolda::Acquisition acquisition = everyTableAcquisition();
    // A second scan 6 in the DDS group breaks the scans' UNIQUE (scan_index, scan_group_id).
    acquisition.scanGroups().front().addScan(makeScan<nolda::MSScan>(6, 9.0, 1, spectrum({{1.0, 1, false}})));
    {
        LogCapture log;
        QSignalSpy finished(&exporter, &orvo::SQLExporter::exportFinished);
        QSignalSpy advanced(&exporter, &orvo::SQLExporter::exportAdvanced);
        // The six DDS scans before the duplicate each emit progress, then inserting the duplicate
        // fails; exportFinished never fires and no file is left behind.
        EXPECT_FALSE(exporter.exportAcquisition(acquisition, path(), false, connection, {}, {}));
        EXPECT_EQ(log.at(kelt::log::ERROR), QStringList({"Unable to save acquisition data"}));
        EXPECT_EQ(finished.size(), 0);
        EXPECT_EQ(advanced.size(), 6);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }
    // With a good document already at the path, both a replacing and an appending failed export
    // must leave its bytes as they were.
    ASSERT_TRUE(exporter.exportAcquisition(everyTableAcquisition(), path(), false, connection, {}, {}));
    const QByteArray before = testsupport::readFileBytes(path());
    for (bool append : {false, true}) {
        LogCapture log;
        EXPECT_FALSE(exporter.exportAcquisition(acquisition, path(), append, connection, {}, {}));
        EXPECT_EQ(testsupport::readFileBytes(path()), before) << (append ? "append" : "replace");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"out.db"}));
    // The untouched document still passes integrity_check.
    EXPECT_EQ(queryValue(path(), "PRAGMA integrity_check"), "ok");
}

// Every row of a small export reaches the file only with the final commit; when that fails (here a file
// size limit standing in for a full disk) the export is no success.
TEST_F(SQLExporterTest, AFailedFinalCommitIsAFailure)
{
    LogCapture log;
    bool exported = true;
    {
        // The export is expected to fail at its commit under 8192 bytes; the limit is scoped to
        // this block and lifted before the checks below read any file.
        documenttest::FileSizeLimit limit(8192);
        exported = exporter.exportAcquisition(everyTableAcquisition(), path(), false, connection, {}, {});
    }
    EXPECT_FALSE(exported);
    const QStringList errors = log.at(kelt::log::ERROR);
    // Exactly two errors: the failed commit with the driver's text, then the export's summary
    // line.
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Couldn't commit DB transaction. Error: ")) << errors[0].toStdString();
    EXPECT_EQ(errors[1], "Unable to save acquisition data");
    // The connection is closed and no partial file is left in the directory.
    EXPECT_FALSE(QSqlDatabase::database(connection, false).isOpen());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

TEST_F(SQLExporterTest, AnUnopenableDocumentIsReported)
{
    LogCapture log;
    // A path inside folders that do not exist, so opening the database file fails.
    const QString target = path("no/such/folder/out.db");
    EXPECT_FALSE(exporter.exportAcquisition(everyTableAcquisition(), target, false, connection, {}, {}));
    const QStringList errors = log.at(kelt::log::ERROR);
    ASSERT_FALSE(errors.isEmpty());
    // The last ERROR names the target path; the CRITICAL line carries the driver's text for the
    // failed open.
    EXPECT_EQ(errors.last(), "Unable to open document: " + target);
    EXPECT_EQ(log.at(kelt::log::CRITICAL),
              QStringList({"Couldn't bootstrap document database: Unable to open database file"}));
}

}  // namespace
