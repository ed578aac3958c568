// The document writer: opening rules, the schema and version stamp, every insert operation's rows
// and number forms, and that only a closed document reaches its path.
#include "document/document_database.h"
#include "document/document_schema.h"
#include "document/sql_text.h"
#include "document_test_support.h"
#include "model/acquisition.h"
#include "model/exceptions.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <limits>

using testsupport::LogCapture;
using testsupport::queryRows;
using testsupport::queryValue;

namespace {

// Tests drive orvo::DocumentDatabase through its life: open a path (new, replaced or appended to),
// run insert operations, optionally bound the page cache or commit, then close. Each handle lives
// in an inner scope so that it is gone before the file is read back through queryRows and
// queryValue. Every test uses the same connection name and a fresh temporary directory from the
// fixture. The checks cover the schema and its table order, the version stamp, the text forms of
// stored numbers, the log lines that report failures, and that a path is only changed by a
// successful close.
const QString connection = QStringLiteral("lcms/db_document");

// gtest builds a new fixture for each test, so each test gets its own empty QTemporaryDir, removed
// with the fixture; directory listings therefore show only files the document code wrote.
class DocumentDatabaseTest : public ::testing::Test {
protected:
    // Only joins a name onto the temporary directory; no file is created, so tests can name paths
    // that must never appear.
    QString path(const QString& name = QStringLiteral("doc.db")) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Every field that insertAcquisition checks is set to a valid value, so only the name varies
// between rows; the row reads back as MSE, Waters Q-TOF, SAMPLE and 2.5.
nolda::Acquisition namedAcquisition(const QString& name)
{
    nolda::Acquisition acquisition;
    acquisition.setName(name);
    // A mode must be set: with Mode::None the insert throws nolda::Abort before any row is
    // written.
    acquisition.setMode(nolda::Mode::MSE);
    acquisition.setDevice(nolda::Device::WatersQTof);
    acquisition.setSolution(nolda::Solution::Sample);
    acquisition.setIncubationTime(2.5);
    return acquisition;
}

// A new document that has been closed must hold exactly these 22 tables, in creation order, and
// nothing else besides SQLite's automatic indexes.
TEST_F(DocumentDatabaseTest, NewDocumentHoldsTheTablesInOrderAndTheVersionStamp)
{
    {
        // The inner scope destroys the handle before the file is read through a separate
        // connection.
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        ASSERT_TRUE(db.close());
    }
    // The rowid of sqlite_master follows the order of the CREATE statements, so this list also
    // pins the order in which the schema is created.
    EXPECT_EQ(queryRows(path(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"),
              QStringList({"info",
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
                           "mrm_transition"}));
    // Automatic indexes come from UNIQUE constraints and are excluded; a count of 0 means the
    // schema declares no index, view or trigger of its own.
    EXPECT_EQ(queryValue(path(),
                         "SELECT count(*) FROM sqlite_master WHERE type <> 'table' AND name NOT LIKE "
                         "'sqlite_autoindex%'"),
              "0");
    // typeof shows that the version numbers are stored as text ("0", "9", "0"), not as integers.
    EXPECT_EQ(queryRows(path(), "SELECT key, value, typeof(value) FROM info ORDER BY rowid"),
              QStringList({"FORMAT_MAJOR|0|text", "FORMAT_MINOR|9|text", "FORMAT_PATCH|0|text"}));
    // Columns whose declarations other tools rely on: the untyped precursor column and the defaults.
    EXPECT_EQ(queryRows(path(), "SELECT name, type FROM pragma_table_info('mrm_transition')"),
              QStringList({"id|INTEGER", "mz_precursor|", "mz_product|REAL", "acquisition_id|INTEGER"}));
    // dflt_value holds the default's SQL text as declared, so 0.0 and -1 are compared exactly as
    // they are written in the schema.
    EXPECT_EQ(queryRows(path(),
                        "SELECT name, dflt_value FROM pragma_table_info('msms_scandata') WHERE dflt_value "
                        "IS NOT NULL"),
              QStringList({"precursor_width_min|0.0", "precursor_width_max|0.0", "msms_group|-1"}));
    // integrity_check returns the single row "ok" only when the file is consistent.
    EXPECT_EQ(queryValue(path(), "PRAGMA integrity_check"), "ok");
}

TEST_F(DocumentDatabaseTest, SchemaDefaultsAndUniqueScanIndexes)
{
    testsupport::writeTextFile(path(), "");  // an empty file gets the schema like a missing one
    // The file exists but is zero bytes long, so the open below runs on an existing path with
    // createNew false.
    ASSERT_EQ(QFileInfo(path()).size(), 0);
    {
        orvo::DocumentDatabase db(connection);
        // Opening the empty file without createNew still lays down the schema; the inserts below
        // need its tables and defaults.
        ASSERT_TRUE(db.open(path(), false));
        ASSERT_TRUE(db.close());
    }
    // The raw statements run after close on their own connection and leave out the columns that
    // have defaults, so the checks below read the schema's defaults.
    documenttest::executeSql(path(),
                             {"INSERT INTO scan_group_chunks(scan_group_id, chunk_index, type) VALUES (1, 1, 'IM')",
                              "INSERT INTO scan_group_chunk_ccs(scan_group_id, chunk_index, mz, ccs) VALUES (1, "
                              "1, 500.5, 210.25)",
                              "INSERT INTO scans(scan_index, scan_group_id) VALUES (7, 1)"});
    // min and max both default to -1.0 when a chunk row names neither.
    EXPECT_EQ(queryValue(path(), "SELECT min || '|' || max FROM scan_group_chunks"), "-1.0|-1.0");
    // z defaults to 1.
    EXPECT_EQ(queryValue(path(), "SELECT z FROM scan_group_chunk_ccs"), "1");
    // scan_group_chunk_index defaults to -1.
    EXPECT_EQ(queryValue(path(), "SELECT scan_group_chunk_index FROM scans"), "-1");
    // A second scan with the same scan_index in the same group is refused by the UNIQUE
    // constraint, and executeSql reports it as std::runtime_error.
    EXPECT_THROW(documenttest::executeSql(path(), {"INSERT INTO scans(scan_index, scan_group_id) VALUES (7, 1)"}),
                 std::runtime_error);
    // The same scan_index in group 2 is accepted, so uniqueness holds per (scan_index,
    // scan_group_id) pair.
    documenttest::executeSql(path(), {"INSERT INTO scans(scan_index, scan_group_id) VALUES (7, 2)"});
}

// readDocumentVersion fills a DocumentVersion from the info rows, and text() joins the three
// numbers with dots, as in "0.9.0".
TEST_F(DocumentDatabaseTest, ReadsTheVersionStamp)
{
    orvo::DocumentDatabase db(connection);
    ASSERT_TRUE(db.open(path(), true));
    orvo::DocumentVersion version;
    ASSERT_TRUE(orvo::readDocumentVersion(db.connection(), version));
    EXPECT_EQ(version.text(), "0.9.0");

    // Changing the stored minor number to '12' changes the result to 0.12.0, so the version is
    // read from the row each time.
    QSqlQuery(db.connection()).exec("UPDATE info SET value = '12' WHERE key = 'FORMAT_MINOR'");
    ASSERT_TRUE(orvo::readDocumentVersion(db.connection(), version));
    EXPECT_EQ(version.text(), "0.12.0");

    // Missing rows are no failure: the numbers stay 0.
    QSqlQuery(db.connection()).exec("DELETE FROM info");
    // Setting minor to 5 beforehand shows that the reader resets every field to 0 when its rows
    // are missing, rather than leaving the old values.
    version.formatMinor = 5;
    ASSERT_TRUE(orvo::readDocumentVersion(db.connection(), version));
    EXPECT_EQ(version.text(), "0.0.0");

    // Without the table it is.
    QSqlQuery(db.connection()).exec("DROP TABLE info");
    // LogCapture collects log lines by level while it exists.
    LogCapture log;
    // A failed query makes the reader return false and log "Error executing query: ..." at INFO
    // level.
    EXPECT_FALSE(orvo::readDocumentVersion(db.connection(), version));
    EXPECT_TRUE(log.at(kelt::log::INFO).value(0).startsWith("Error executing query: "));
}

TEST_F(DocumentDatabaseTest, OpeningKeepsOrReplacesAnExistingDocument)
{
    const nolda::Acquisition acquisition = namedAcquisition("first");
    // The same out-parameter takes the id from each insert in turn.
    uint32_t id = 0;
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        // An empty list of compound names adds no acq_info rows.
        ASSERT_TRUE(db.insertAcquisition(acquisition, {}, id));
        ASSERT_TRUE(db.close());
    }
    {
        // Existing, non-empty, no createNew: contents stay, no second schema, rows are appended.
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), false));
        ASSERT_TRUE(db.insertAcquisition(namedAcquisition("second"), {}, id));
        // Id 2 shows that an append continues the existing rows' ids instead of starting again.
        EXPECT_EQ(id, 2u);
        ASSERT_TRUE(db.close());
    }
    EXPECT_EQ(queryRows(path(), "SELECT id, name FROM acquisitions"), QStringList({"1|first", "2|second"}));
    // Three info rows after the reopen mean the version stamp was not written a second time.
    EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM info"), "3");
    {
        orvo::DocumentDatabase db(connection);
        // createNew on an existing document replaces it: no acquisitions remain, and the new stamp
        // again has three rows.
        ASSERT_TRUE(db.open(path(), true));
        ASSERT_TRUE(db.close());
    }
    EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM acquisitions"), "0");
    EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM info"), "3");
}

// A replaced document is a new file: it takes over the old one's permissions and, where the system
// allows it (root), its owner and group, so that its owner can still read it.
TEST_F(DocumentDatabaseTest, AReplacedDocumentKeepsItsOwnerGroupAndPermissions)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        ASSERT_TRUE(db.close());
    }
    const QByteArray file = QFile::encodeName(path());
    // The permissions are set to a value that a newly created file would not normally get, so the
    // check after the replace shows they were carried over.
    ASSERT_EQ(::chmod(file.constData(), 0640), 0);
    // Only root can give the file away; anyone else checks the permissions alone.
    const bool root = ::geteuid() == 0;
    // Root gives the file to another owner and group, so a replacement keeping the creator's ids
    // would fail the checks; other users keep their own ids, the only chown they are allowed.
    const uid_t owner = root ? 65534 : ::geteuid();
    const gid_t group = root ? 65534 : ::getegid();
    ASSERT_EQ(::chown(file.constData(), owner, group), 0);
    {
        orvo::DocumentDatabase db(connection);
        // createNew on the existing path replaces the file whose mode and ids were just set.
        ASSERT_TRUE(db.open(path(), true));
        ASSERT_TRUE(db.close());
    }
    struct stat replaced {};
    ASSERT_EQ(::stat(file.constData(), &replaced), 0);
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    EXPECT_EQ(replaced.st_mode & 07777, 0640u);
    EXPECT_EQ(replaced.st_uid, owner);
    EXPECT_EQ(replaced.st_gid, group);
}

TEST_F(DocumentDatabaseTest, OpeningFailuresAreLoggedAndLeaveTheFileAlone)
{
    {
        LogCapture log;
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        // A second open on a handle that is already open fails and keeps the first path as
        // fileName(); other.db is never created.
        EXPECT_FALSE(db.open(path("other.db"), true));
        EXPECT_EQ(log.at(kelt::log::CRITICAL),
                  QStringList({"Couldn't bootstrap document database: Unable to open a new file. Document database "
                               "is already open"}));
        EXPECT_EQ(db.fileName(), path());
    }
    // Checked after the handle is gone, so nothing written on destruction could have created the
    // file either.
    EXPECT_FALSE(QFile::exists(path("other.db")));
    {
        LogCapture log;
        orvo::DocumentDatabase db(connection);
        // The parent folders do not exist, and open does not create them: one ERROR line carries
        // the path and the driver's message, and a CRITICAL line reports the bootstrap failure.
        EXPECT_FALSE(db.open(path("missing/folder/doc.db"), true));
        ASSERT_EQ(log.at(kelt::log::ERROR).size(), 1);
        EXPECT_TRUE(log.at(kelt::log::ERROR)[0].startsWith("Couldn't open database file " +
                                                           path("missing/folder/doc.db") + ". Error: "));
        EXPECT_EQ(log.at(kelt::log::CRITICAL),
                  QStringList({"Couldn't bootstrap document database: Unable to open database file"}));
    }
    {
        // Not an SQLite file: refused at the settings, and the file is not touched.
        testsupport::writeTextFile(path("notes.txt"), "plain text, not a database\n");
        LogCapture log;
        {
            orvo::DocumentDatabase db(connection);
            // Without createNew the existing file is kept; it is refused at the step that applies
            // the SQLite settings, and the inner scope drops the handle before the contents are
            // compared.
            EXPECT_FALSE(db.open(path("notes.txt"), false));
        }
        EXPECT_EQ(log.at(kelt::log::CRITICAL),
                  QStringList({"Couldn't bootstrap document database: Unable to initialize SQLite options"}));
        // The text file is byte for byte unchanged after the failed open and the handle's
        // destruction.
        EXPECT_EQ(testsupport::readTextFile(path("notes.txt")), "plain text, not a database\n");
    }
}

TEST_F(DocumentDatabaseTest, AFailedInsertIsReportedAndTheDocumentStaysUsable)
{
    LogCapture log;
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        uint32_t acquisitionId = 0;
        uint32_t groupId = 0;
        ASSERT_TRUE(db.insertAcquisition(namedAcquisition("kept"), {}, acquisitionId));
        ASSERT_TRUE(db.insertScanGroup(4, acquisitionId, groupId));
        nolda::MSScan scan;
        scan.setId(11);
        uint32_t scanId = 0;
        // The first insert gets row id 1 in the group just created.
        ASSERT_TRUE(db.insertScan(scan, groupId, scanId));
        // Same scan index in the same group: the UNIQUE constraint refuses it.
        EXPECT_FALSE(db.insertScan(scan, groupId, scanId));
        // A refused insert sets the out id to 0, overwriting the 1 left there by the previous
        // insert.
        EXPECT_EQ(scanId, 0u);
        ASSERT_TRUE(db.close());
    }
    // Only the first scan row remains, and close still commits the rows written before and after
    // the refused statement.
    EXPECT_EQ(queryRows(path(), "SELECT scan_index, scan_group_id FROM scans"), QStringList({"11|1"}));
    EXPECT_EQ(queryValue(path(), "SELECT name FROM acquisitions"), "kept");
    const QStringList info = log.at(kelt::log::INFO);
    // Each failed statement yields exactly two INFO lines: the driver's error text, then the full
    // statement text.
    ASSERT_EQ(info.size(), 2);
    EXPECT_TRUE(info[0].startsWith("Error executing query: UNIQUE constraint failed"));
    // The scans insert names its columns in the order scan_index, scan_group_id, time and so on.
    EXPECT_TRUE(info[1].startsWith("Query text: INSERT INTO scans(scan_index, scan_group_id, time, "));
    EXPECT_EQ(queryValue(path(), "PRAGMA integrity_check"), "ok");
}

// Only close() keeps what was written: a handle dropped without it (a failure, an exception on the
// way out) leaves the path exactly as it was, for a new document and for an append alike.
TEST_F(DocumentDatabaseTest, AHandleDroppedWithoutClosingLeavesThePathAsItWas)
{
    // Writes an acquisition with one compound name and a 1000-point spectrum, so several bulk
    // statements have run on the connection before the handle goes away.
    const auto writeRows = [](orvo::DocumentDatabase& db, const QString& name) {
        uint32_t id = 0;
        ASSERT_TRUE(db.insertAcquisition(namedAcquisition(name), {"compound"}, id));
        nolda::Spectrum spectrum;
        for (int i = 0; i < 1000; ++i)
            spectrum.append(100.0 + i, 1.0f);
        ASSERT_TRUE(db.insertSpectrum(1, spectrum));
    };
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        // The handle is dropped without close(), and the directory is left empty: no doc.db and no
        // journal or temporary file.
        writeRows(db, "never seen");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        writeRows(db, "first");
        ASSERT_TRUE(db.close());
    }
    // The bytes of the closed document, for comparison once both dropped handles are gone.
    const QByteArray before = testsupport::readFileBytes(path());
    // Both a replacement and an append of the same closed document are dropped, and the path must
    // come out identical after each.
    for (bool createNew : {true, false}) {
        SCOPED_TRACE(createNew ? "replacing" : "appending");
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), createNew));
        writeRows(db, "dropped");
        // A budget of 0 makes boundPageCache flush whatever pages are cached.
        db.setPageCacheBudget(0);
        db.boundPageCache();  // pages of the append reach the file before it is dropped
    }
    // The same bytes and a directory holding only doc.db show that neither the replacement nor the
    // append left a trace behind.
    EXPECT_EQ(testsupport::readFileBytes(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"doc.db"}));
    EXPECT_EQ(queryValue(path(), "PRAGMA integrity_check"), "ok");
}

// A file size limit stands in for a full disk: while it lives, writing past `bytes` fails (EFBIG)
// instead of ending the process with SIGXFSZ.
class FileSizeLimit {
public:
    // Saves the current limit and SIGXFSZ handler, then lowers only the soft limit; the hard limit
    // stays as it was, so the destructor can raise the soft limit back.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit {
            bytes, saved_.rlim_max
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit, then the handler, in the reverse of the order they were set.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, savedHandler_);
    }
    // Copying is disabled, since each copy would restore the saved limit and handler again.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    // Filled by getrlimit in the constructor and written back by the destructor.
    struct rlimit saved_ {};
    void (*savedHandler_)(int) = SIG_DFL;
};

// A write error in the middle of an append (the disk is full) leaves SQLite's connection unable to
// roll back; the document is nevertheless as it was when the handle is gone, with no journal beside it.
TEST_F(DocumentDatabaseTest, AnAppendStoppedByAWriteErrorLeavesTheDocumentAsItWas)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        uint32_t id = 0;
        ASSERT_TRUE(db.insertAcquisition(namedAcquisition("kept"), {}, id));
        ASSERT_TRUE(db.close());
    }
    const QByteArray before = testsupport::readFileBytes(path());
    {
        // The limit leaves 256 KiB above the current file size, so the open and the first pages
        // fit and the growing append then runs into it. It is declared before db, so the handle is
        // destroyed while the limit still applies.
        const FileSizeLimit limit(static_cast<rlim_t>(before.size()) + 256 * 1024);
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), false));
        db.setPageCacheBudget(0);
        nolda::Spectrum spectrum;
        for (int i = 0; i < 20000; ++i)
            spectrum.append(100.0 + i, 1.0f);
        bool failed = false;
        // The loop stops at the first failed insert; 100 spectra of 20000 points each are far more
        // than the 256 KiB allowance.
        for (int scan = 0; scan < 100 && !failed; ++scan) {
            failed = !db.insertSpectrum(1, spectrum);
            db.boundPageCache();  // the pages go to the file, past the limit
        }
        ASSERT_TRUE(failed) << "the append never met the file size limit";
    }
    // The document is unchanged byte for byte, and no journal is left beside it, even though the
    // write failed in the middle of the transaction.
    EXPECT_EQ(testsupport::readFileBytes(path()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"doc.db"}));
}

// Quotes, %N markers and SQL-like text must be stored literally. Each compound name becomes a
// Compound_Name row in acq_info, ahead of the explicit info row.
TEST_F(DocumentDatabaseTest, AcquisitionRowCompoundNamesAndMetadata)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        uint32_t id = 0;
        // Apostrophes would break unescaped statement text, and %1 or %2 would be replaced if the
        // text went through QString::arg; the read-back shows both unchanged.
        ASSERT_TRUE(db.insertAcquisition(namedAcquisition("It's %1 acquisition"), {"O'Brien", "caffeine %2"}, id));
        EXPECT_EQ(id, 1u);
        ASSERT_TRUE(db.insertAcquisitionInfo(id, "operator's note", "50%1 done; DROP TABLE scans; --"));
        ASSERT_TRUE(db.close());
    }
    EXPECT_EQ(queryRows(path(), "SELECT id, name, mode, device, solution, time FROM acquisitions"),
              QStringList({"1|It's %1 acquisition|MSE|Waters Q-TOF|SAMPLE|2.5"}));
    EXPECT_EQ(queryRows(path(), "SELECT id, acquisition_id, key, value FROM acq_info ORDER BY id"),
              QStringList({"1|1|Compound_Name|O'Brien", "2|1|Compound_Name|caffeine %2",
                           "3|1|operator's note|50%1 done; DROP TABLE scans; --"}));
    // quoteText wraps the text in single quotes and doubles each quote inside it; empty text gives
    // two quotes.
    EXPECT_EQ(orvo::quoteText("O'Brien"), "'O''Brien'");
    EXPECT_EQ(orvo::quoteText(""), "''");
}

TEST_F(DocumentDatabaseTest, UnsetModeAbortsBeforeTheAcquisitionRow)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        nolda::Acquisition acquisition = namedAcquisition("no mode");
        acquisition.setMode(nolda::Mode::None);
        uint32_t id = 0;
        // The Abort is thrown before the acquisition row or any compound row is written, and the
        // handle can still close successfully.
        EXPECT_THROW(db.insertAcquisition(acquisition, {"x"}, id), nolda::Abort);
        ASSERT_TRUE(db.close());
    }
    EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM acquisitions"), "0");
    EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM acq_info"), "0");
}

// The fixed number forms, read back from the stored rows.
TEST_F(DocumentDatabaseTest, NumberFormsInStatementTexts)
{
    // Pairs a value with the text SQLite returns after storing it; that text is SQLite's rendering
    // of a REAL, which can differ from the text in the statement.
    struct Case {
        double value;
        const char* stored;
    };
    // Start times and precursor m/z: 6 decimals.
    const Case fixed6Cases[] = {{1.23456789, "1.234568"},
                                {0.0000004999, "0.0"},
                                {0.0000015, "2.0e-06"},
                                {-2.5, "-2.5"},
                                {1234567.1234567, "1234567.123457"}};
    // Group energies: 2 decimals, with correct rounding of the binary value (2.675 is 2.67499...).
    const Case fixed2Cases[] = {{20.456, "20.46"}, {2.675, "2.67"}, {0.004, "0.0"}, {-1.005, "-1.0"}, {6.0, "6.0"}};
    // Collision energies and isolation widths: 6 significant digits, no trailing zeros.
    const Case general6Cases[] = {
        {35.0, "35"},   {1234567.0, "1.23457e+06"}, {0.000012345678, "1.23457e-05"}, {-0.5, "-0.5"},
        {499.0, "499"}, {20.1234567, "20.1235"}};
    // general6 is also checked directly, because storage loses its text form: "35" reads back as
    // 35.0 and "1.23457e+06" as 1234570.0.
    for (const Case& c : general6Cases)
        EXPECT_EQ(orvo::general6(c.value), c.stored) << c.value;
    // fixed6 rounds to six decimals, so 1.23456789 becomes "1.234568"; a value such as 0.0000015
    // gives "0.000002", which SQLite reads back as 2.0e-06.
    EXPECT_EQ(orvo::fixed6(1.23456789), "1.234568");
    // fixed2 keeps two decimals: 20.456 becomes "20.46", and -1.005, whose binary value is
    // slightly above -1.005, gives -1.00, stored as -1.0.
    EXPECT_EQ(orvo::fixed2(20.456), "20.46");

    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        uint32_t acquisitionId = 0;
        ASSERT_TRUE(db.insertAcquisition(namedAcquisition("numbers"), {}, acquisitionId));
        // Each scan group gets its own index, one scan_group_types row carrying each energy case.
        int index = 0;
        for (const Case& c : fixed2Cases) {
            uint32_t groupId = 0;
            ASSERT_TRUE(db.insertScanGroup(index++, acquisitionId, groupId));
            ASSERT_TRUE(db.insertScanGroupType(groupId, nolda::ScanGroupType::LowEnergyMS, c.value));
        }
        uint32_t groupId = 0;
        // All scans go into one group, so their scan_index values must differ to pass the UNIQUE
        // constraint.
        ASSERT_TRUE(db.insertScanGroup(100, acquisitionId, groupId));
        index = 0;
        for (const Case& c : fixed6Cases) {
            nolda::MSMSScan scan;
            // index runs on across both loops: scans 0–4 hold the six-decimal cases and scans 5–10
            // the general cases, which the reads below take with LIMIT 5 and OFFSET 5 in id order.
            scan.setId(index++);
            scan.setStartTime(c.value);
            scan.setPrecursorMZ(c.value);
            uint32_t scanId = 0;
            ASSERT_TRUE(db.insertScan(scan, groupId, scanId));
            // A parent id of 0 is passed for scans that have no parent.
            ASSERT_TRUE(db.insertMsmsScanData(scanId, scan, 0));
        }
        for (const Case& c : general6Cases) {
            nolda::MSMSScan scan;
            scan.setId(index++);
            scan.setCollisionEnergy(c.value);
            scan.setPrecursorWidthMin(c.value);
            // The maximum gets the negated value, so the sign is checked in both width columns.
            scan.setPrecursorWidthMax(-c.value);
            uint32_t scanId = 0;
            ASSERT_TRUE(db.insertScan(scan, groupId, scanId));
            ASSERT_TRUE(db.insertMsmsScanData(scanId, scan, 0));
        }
        nolda::MSScan msScan;
        msScan.setId(999);
        msScan.setInSourceCE(12.3456789);
        uint32_t scanId = 0;
        ASSERT_TRUE(db.insertScan(msScan, groupId, scanId));
        ASSERT_TRUE(db.close());
    }
    QStringList energies;
    for (const Case& c : fixed2Cases)
        energies << c.stored;
    // Read back in id order, the stored energies match the fixed2 case texts one for one.
    EXPECT_EQ(queryRows(path(), "SELECT energy FROM scan_group_types ORDER BY id"), energies);

    // Start time and precursor m/z use the same six-decimal form, so each row repeats one stored
    // text twice.
    const QStringList times = queryRows(path(),
                                        "SELECT s.time, m.precursor_mz FROM scans s JOIN msms_scandata m ON "
                                        "m.scan_id = s.id ORDER BY s.id LIMIT 5");
    ASSERT_EQ(times.size(), 5);
    int row = 0;
    for (const Case& c : fixed6Cases)
        EXPECT_EQ(times[row++], QString("%1|%1").arg(c.stored));

    const QStringList general = queryRows(
        path(),
        "SELECT m.collision_energy, m.precursor_width_min, m.precursor_width_max, s.in_source_ce FROM scans s "
        "JOIN msms_scandata m ON m.scan_id = s.id ORDER BY s.id LIMIT -1 OFFSET 5");
    // in_source_ce reads back as -1.0 for these scans, which never set one.
    const QStringList expectedGeneral = {"35.0|35.0|-35.0|-1.0",
                                         "1234570.0|1234570.0|-1234570.0|-1.0",
                                         "1.23457e-05|1.23457e-05|-1.23457e-05|-1.0",
                                         "-0.5|-0.5|0.5|-1.0",
                                         "499.0|499.0|-499.0|-1.0",
                                         "20.1235|20.1235|-20.1235|-1.0"};
    EXPECT_EQ(general, expectedGeneral);
    // In-source CE uses the six-significant-digit form: 12.3456789 becomes 12.3457.
    EXPECT_EQ(queryValue(path(), "SELECT in_source_ce FROM scans WHERE scan_index = 999"), "12.3457");
}

TEST_F(DocumentDatabaseTest, ScanAndMsmsRowsCarryEveryField)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        nolda::MSScan parent;
        parent.setId(3);
        parent.setStartTime(0.5);
        parent.setMassSpecPos(1);
        parent.setPolarity(nolda::Polarity::Both);
        parent.setIonization(nolda::Ionization::MsChip);
        parent.setAnalyzer(nolda::Analyzer::Sector);
        parent.setScanType(nolda::ScanType::Q1MS);
        parent.setChunkIndex(2);
        parent.setInSourceCE(4.0);
        // The child links to its parent and the parent lists the child, as a parent and its MS/MS
        // child are set up.
        auto* child = new nolda::MSMSScan;
        child->setId(4);
        child->setMassSpecPos(2);
        child->setPolarity(nolda::Polarity::Negative);
        child->setActivation(nolda::Activation::HCD);
        // The precursor of 500.0 with width 2.0 reads back as m/z 500.0, minimum 499.0 and maximum
        // 501.0: half the width on each side.
        child->setPrecursor(500.0, 2.0);
        child->setCollisionEnergy(27.5);
        child->setMsmsGroup(6);
        child->setParent(&parent);
        parent.addChild(child);
        uint32_t parentId = 0, childId = 0;
        // Group 9 has no scan_groups row, yet the insert succeeds, so the group id is not checked
        // against that table.
        ASSERT_TRUE(db.insertScan(parent, 9, parentId));
        ASSERT_TRUE(db.insertScan(*child, 9, childId));
        // The parent's row id goes into the MS/MS row, the third column of the read-back.
        ASSERT_TRUE(db.insertMsmsScanData(childId, *child, parentId));
        EXPECT_EQ(parentId, 1u);
        EXPECT_EQ(childId, 2u);
        ASSERT_TRUE(db.close());
    }
    // Polarity Both is stored as "+-" and Negative as "-". The child's unset ionization, analyzer
    // and scan type are empty, and its in-source CE and chunk index read back as -1.0 and -1.
    EXPECT_EQ(queryRows(path(), "SELECT * FROM scans ORDER BY id"),
              QStringList({"1|3|9|0.5|1|+-|MS_CHIP|SECTOR|Q1MS|4.0|2", "2|4|9|0.0|2|-||||-1.0|-1"}));
    // The last column is the msms_group value of 6.
    EXPECT_EQ(queryRows(path(), "SELECT * FROM msms_scandata"), QStringList({"2|500.0|1|27.5|HCD|499.0|501.0|6"}));
}

TEST_F(DocumentDatabaseTest, OutOfRangeEnumerationsAbortBeforeTheRow)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        nolda::MSMSScan scan;
        uint32_t scanId = 0;
        // Analyzer value 7 is out of range and throws nolda::Abort before the scan row, while 0 is
        // accepted below.
        scan.setAnalyzer(7);
        EXPECT_THROW(db.insertScan(scan, 1, scanId), nolda::Abort);
        scan.setAnalyzer(0);
        ASSERT_TRUE(db.insertScan(scan, 1, scanId));
        // Activation -1 throws before the MS/MS row, leaving one scan row and no msms_scandata
        // row.
        scan.setActivation(-1);
        EXPECT_THROW(db.insertMsmsScanData(scanId, scan, 0), nolda::Abort);
        ASSERT_TRUE(db.close());
    }
    EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM scans"), "1");
    EXPECT_EQ(queryValue(path(), "SELECT count(*) FROM msms_scandata"), "0");
}

TEST_F(DocumentDatabaseTest, BulkRowsKeepOrderValuesAndLinks)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        nolda::Spectrum spectrum;
        // The third argument marks a point as saturated; each saturated point gets an
        // ms_saturated_data row holding its ms_specdata id (rows 2 and 4 here).
        spectrum.append(100.25, 0.1f, false);
        // 16777217 has no exact single-precision form and is held as 16777216; 0.1f likewise reads
        // back as 0.100000001490116 once widened.
        spectrum.append(99.5, 16777217.0f, true);  // not sorted, single precision kept as such
        spectrum.append(300.125, 3.0f, false);
        nolda::Spectrum second;
        second.append(50.0, 1.0f, true);
        ASSERT_TRUE(db.insertSpectrum(7, spectrum));
        ASSERT_TRUE(db.insertSpectrum(8, second));
        // An empty spectrum adds no rows, so scan 9 never appears in ms_specdata.
        ASSERT_TRUE(db.insertSpectrum(9, nolda::Spectrum()));

        // chunk_index follows the position in the list, starting at 1, and the types are stored as
        // IM and SONAR.
        ASSERT_TRUE(db.insertScanGroupChunks(5, {nolda::ScanGroupChunk(40, nolda::ChunkType::IM, 1.5, 2.5),
                                                 nolda::ScanGroupChunk(41, nolda::ChunkType::Sonar, 3.0, 4.0)}));
        // The rows come out by chunk index and then by ascending m/z, whatever order they are
        // given in: chunk 1 first, then 100.5 before 300.5.
        ASSERT_TRUE(db.insertChunkMzs(5, {{2, {{300.5, 1.25}, {100.5, 2.5}}}, {1, {{200.0, 3.0}}}}));
        // Rows are ordered by charge, then by m/z within a charge: 405.0 and 410.0 with z 1, then
        // 400.0 with z 2.
        ASSERT_TRUE(db.insertChunkCcs(5, {{1, {{2, {{400.0, 180.5}}}, {1, {{410.0, 190.5}, {405.0, 185.0}}}}}}));

        uint32_t uvGroupId = 0;
        ASSERT_TRUE(db.insertUVScanGroup(3, 1, uvGroupId));
        // The time 1.0000004 reads back as 1.0, so it is rounded before it is stored.
        nolda::UVScan uv(12, 1.0000004);
        // UV points keep the order they were added in (254.5 before 220.0); they are not sorted.
        uv.addPoint(254.5f, 0.25f);
        uv.addPoint(220.0f, 1.5f);
        ASSERT_TRUE(db.insertUVScan(uvGroupId, uv));
        // A UV scan without points gets a uv_scans row but no uv_specdata rows.
        ASSERT_TRUE(db.insertUVScan(uvGroupId, nolda::UVScan(13, 2.0)));

        uint32_t radioId = 0, fluoId = 0;
        ASSERT_TRUE(db.insertRadioAcquisition("Ra'dio", 1, radioId));
        // The trace's points are added out of time order and read back sorted by time (1.0 before
        // 2.0); the quotes in its name are kept.
        nolda::Trace trace("F-18 'peak'");
        trace.addPoint(2.0, 20.0f);
        trace.addPoint(1.0, 10.0f);
        ASSERT_TRUE(db.insertRadioChromatogram(radioId, trace));
        ASSERT_TRUE(db.insertFluoAcquisition("fluo", 1, fluoId));
        ASSERT_TRUE(db.insertFluoChromatogram(fluoId, trace));
        // Precursors come out in ascending order (300.0 first), while each precursor's products
        // keep the order given (200.25, then 100.125).
        ASSERT_TRUE(db.insertMrmTransitions(1, {{500.5, {200.25, 100.125}}, {300.0, {150.0}}}));
        ASSERT_TRUE(db.close());
    }
    // Row ids run across all spectra, so the single point of scan 8 gets id 4.
    EXPECT_EQ(queryRows(path(), "SELECT id, scan_id, mz, signal FROM ms_specdata ORDER BY id"),
              QStringList({"1|7|100.25|0.100000001490116", "2|7|99.5|16777216.0", "3|7|300.125|3.0", "4|8|50.0|1.0"}));
    EXPECT_EQ(queryRows(path(), "SELECT id, ms_specdata_id FROM ms_saturated_data ORDER BY id"),
              QStringList({"1|2", "2|4"}));
    EXPECT_EQ(queryRows(path(), "SELECT scan_group_id, chunk_index, type, min, max FROM scan_group_chunks ORDER BY id"),
              QStringList({"5|1|IM|1.5|2.5", "5|2|SONAR|3.0|4.0"}));
    EXPECT_EQ(queryRows(path(),
                        "SELECT scan_group_id, chunk_index, mz, drift_time FROM scan_group_chunk_mzs ORDER BY "
                        "id"),
              QStringList({"5|1|200.0|3.0", "5|2|100.5|2.5", "5|2|300.5|1.25"}));
    EXPECT_EQ(queryRows(path(), "SELECT scan_group_id, chunk_index, mz, ccs, z FROM scan_group_chunk_ccs ORDER BY id"),
              QStringList({"5|1|405.0|185.0|1", "5|1|410.0|190.5|1", "5|1|400.0|180.5|2"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM uv_scan_groups"), QStringList({"1|3|1"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM uv_scans ORDER BY id"), QStringList({"1|12|1|1.0", "2|13|1|2.0"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM uv_specdata ORDER BY id"),
              QStringList({"1|1|254.5|0.25", "2|1|220.0|1.5"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM radio_acquisitions"), QStringList({"1|1|Ra'dio"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM radio_chromatograms"), QStringList({"1|1|F-18 'peak'"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM radio_chromatogram_data ORDER BY id"),
              QStringList({"1|1|1.0|10.0", "2|1|2.0|20.0"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM fluo_acquisitions"), QStringList({"1|1|fluo"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM fluo_chromatograms"), QStringList({"1|1|F-18 'peak'"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM fluo_chromatogram_data ORDER BY id"),
              QStringList({"1|1|1.0|10.0", "2|1|2.0|20.0"}));
    EXPECT_EQ(queryRows(path(), "SELECT * FROM mrm_transition ORDER BY id"),
              QStringList({"1|300.0|150.0|1", "2|500.5|200.25|1", "3|500.5|100.125|1"}));
    EXPECT_EQ(queryValue(path(), "PRAGMA integrity_check"), "ok");
}

// Points are written 64 to a statement: a failing one is reported by the operation during which its
// statement runs, the insert that fills a statement or the close that writes the rest (the document is
// then not kept).
TEST_F(DocumentDatabaseTest, AFailingBulkRowIsReportedWhenItsStatementRunsAndTheDocumentIsNotKept)
{
    // With 3 points no statement fills up, so the bad row only runs at close, which fails and
    // leaves no file. With 70 points the first 64-row statement runs inside insertSpectrum, which
    // returns false.
    const struct {
        const char* what;
        int points;
        bool insertFails;
        const char* statement;
    } cases[] = {
        {"three points, written at close", 3, false,
         "Query text: INSERT INTO ms_specdata(scan_id, mz, signal) VALUES (?, ?, ?), (?, ?, ?), (?, ?, ?)"},
        {"seventy points, the first 64 written by the insert", 70, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        {
            orvo::DocumentDatabase db(connection);
            ASSERT_TRUE(db.open(path(), true));
            // A trigger stands in for any failure of the connection in the middle of a spectrum.
            QSqlQuery(db.connection())
                .exec(
                    "CREATE TRIGGER refuse BEFORE INSERT ON ms_specdata WHEN NEW.mz > 1000 BEGIN SELECT "
                    "RAISE(ABORT, 'm/z out of range'); END");
            nolda::Spectrum spectrum;
            // Point 1 has m/z 2000, above the trigger's bound of 1000, so the first statement
            // holds it in both cases.
            for (int i = 0; i < c.points; ++i)
                spectrum.append(i == 1 ? 2000.0 : 100.0 + i, 1.0f);
            EXPECT_EQ(db.insertSpectrum(1, spectrum), !c.insertFails);
            if (!c.insertFails) {
                EXPECT_FALSE(db.close());
                // A failed close of a new document leaves nothing at the path.
                EXPECT_FALSE(QFileInfo::exists(path()));
            }
        }
        const QStringList reports = log.at(kelt::log::INFO);
        // Whichever operation runs the statement, it is reported once: the trigger's message, then
        // the statement text, which for a full statement holds 64 placeholder groups.
        ASSERT_EQ(reports.size(), 2);
        EXPECT_EQ(reports[0], "Error executing query: m/z out of range");
        if (c.statement != nullptr)
            EXPECT_EQ(reports[1], c.statement);
        else
            EXPECT_EQ(reports[1].count("(?, ?, ?)"), 64);
    }
}

// Pages flushed to the file in the middle of the transaction, to bound memory, lose nothing.
TEST_F(DocumentDatabaseTest, BoundingThePageCacheKeepsEveryRow)
{
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        db.setPageCacheBudget(0);  // flush at every check
        nolda::Spectrum spectrum;
        // Signals run from 0 to 19999, so each spectrum sums to 199990000 and five of them to
        // 999950000; points 0, 5000, 10000 and 15000 are saturated, 4 per spectrum and 20 in all.
        for (int i = 0; i < 20000; ++i)
            spectrum.append(100.0 + i * 0.01, static_cast<float>(i), i % 5000 == 0);
        for (uint32_t scan = 1; scan <= 5; ++scan)
            ASSERT_TRUE(db.insertSpectrum(scan, spectrum));
        ASSERT_TRUE(db.close());
    }
    EXPECT_EQ(queryRows(path(), "SELECT count(*), sum(signal), count(DISTINCT scan_id) FROM ms_specdata"),
              QStringList({"100000|999950000.0|5"}));
    // Joining each saturated row to its point and requiring a signal divisible by 5000 shows that
    // the links still point at the right rows after the mid-transaction flushes.
    EXPECT_EQ(queryValue(path(),
                         "SELECT count(*) FROM ms_saturated_data s JOIN ms_specdata p ON p.id = "
                         "s.ms_specdata_id WHERE CAST(p.signal AS INTEGER) % 5000 = 0"),
              "20");
    EXPECT_EQ(queryValue(path(), "PRAGMA integrity_check"), "ok");
}

TEST_F(DocumentDatabaseTest, ExplicitCommitThenCloseCommitsOnlyOnce)
{
    LogCapture log;
    {
        orvo::DocumentDatabase db(connection);
        ASSERT_TRUE(db.open(path(), true));
        uint32_t id = 0;
        ASSERT_TRUE(db.insertAcquisition(namedAcquisition("a"), {}, id));
        // The explicit commit succeeds, and the close calls after it must neither commit again nor
        // log an ERROR.
        EXPECT_TRUE(db.commit());
        db.close();
        // A close on a handle that is already closed does nothing and logs no error.
        db.close();
        EXPECT_FALSE(db.isOpen());
    }
    EXPECT_TRUE(log.at(kelt::log::ERROR).isEmpty());
    // The row committed before the two close calls is in the file.
    EXPECT_EQ(queryValue(path(), "SELECT name FROM acquisitions"), "a");
}

}  // namespace
