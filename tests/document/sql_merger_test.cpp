// The document merger: ids shifted so that every reference resolves, exact copies, and every way a
// merge can fail, each leaving the output path as it was.
#include "document/sql_merger.h"
#include "document_test_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>

using testsupport::LogCapture;
using testsupport::queryRows;
using testsupport::queryValue;

namespace {

// A column holding a row id of `table`.
struct IdColumn {
    // Column name as used in the SQL the tests build; `table` is the table whose id the column
    // holds, which picks the offset used to shift it.
    const char* column;
    const char* table;
};

// Per table: the column holding its own id (with the table whose id it is) and its references.
struct TableLinks {
    const char* table;
    // For msms_scandata the key is scan_id pointing at scans, so its rows are identified by a scan
    // id and shift by the scans offset, not by an offset of their own.
    IdColumn key;
    // Columns pointing into other tables; the checks below treat a value of 0 as pointing nowhere
    // and expect it to stay 0 after the merge.
    std::vector<IdColumn> references;
};

// Every merged table with its key and references, each listed after the tables it refers to; both
// id-shifting tests walk this list, so a table left out here is neither counted nor checked for
// shifted ids or dangling references.
const std::vector<TableLinks>& links()
{
    // Built once on the first call; the returned reference stays valid for the rest of the run.
    static const std::vector<TableLinks> all{
        {"acquisitions", {"id", "acquisitions"}, {}},
        {"acq_info", {"id", "acq_info"}, {{"acquisition_id", "acquisitions"}}},
        {"scan_groups", {"id", "scan_groups"}, {{"acquisition_id", "acquisitions"}}},
        {"scan_group_types", {"id", "scan_group_types"}, {{"scan_group_id", "scan_groups"}}},
        {"scan_group_chunks", {"id", "scan_group_chunks"}, {{"scan_group_id", "scan_groups"}}},
        {"scan_group_chunk_mzs", {"id", "scan_group_chunk_mzs"}, {{"scan_group_id", "scan_groups"}}},
        {"scan_group_chunk_ccs", {"id", "scan_group_chunk_ccs"}, {{"scan_group_id", "scan_groups"}}},
        {"scans", {"id", "scans"}, {{"scan_group_id", "scan_groups"}}},
        {"msms_scandata", {"scan_id", "scans"}, {{"parent_scan_id", "scans"}}},
        {"ms_specdata", {"id", "ms_specdata"}, {{"scan_id", "scans"}}},
        {"ms_saturated_data", {"id", "ms_saturated_data"}, {{"ms_specdata_id", "ms_specdata"}}},
        {"uv_scan_groups", {"id", "uv_scan_groups"}, {{"acquisition_id", "acquisitions"}}},
        {"uv_scans", {"id", "uv_scans"}, {{"uv_scan_group_id", "uv_scan_groups"}}},
        {"uv_specdata", {"id", "uv_specdata"}, {{"uv_scan_id", "uv_scans"}}},
        {"radio_acquisitions", {"id", "radio_acquisitions"}, {{"acquisition_id", "acquisitions"}}},
        {"radio_chromatograms", {"id", "radio_chromatograms"}, {{"radio_acquisition_id", "radio_acquisitions"}}},
        {"radio_chromatogram_data",
         {"id", "radio_chromatogram_data"},
         {{"radio_chromatogram_id", "radio_chromatograms"}}},
        {"fluo_acquisitions", {"id", "fluo_acquisitions"}, {{"acquisition_id", "acquisitions"}}},
        {"fluo_chromatograms", {"id", "fluo_chromatograms"}, {{"fluo_acquisition_id", "fluo_acquisitions"}}},
        {"fluo_chromatogram_data", {"id", "fluo_chromatogram_data"}, {{"fluo_chromatogram_id", "fluo_chromatograms"}}},
        {"mrm_transition", {"id", "mrm_transition"}, {{"acquisition_id", "acquisitions"}}},
    };
    return all;
}

// Every row of every table, so two documents can be compared whole.
QStringList allRows(const QString& path)
{
    // One entry per row, prefixed with its table so identical rows of different tables still count
    // apart; ordering by rowid keeps the list stable between two reads of an unchanged file.
    QStringList rows;
    for (const QString& table : documenttest::documentTables())
        for (const QString& row : queryRows(path, "SELECT * FROM " + table + " ORDER BY rowid"))
            rows << table + ": " + row;
    return rows;
}

// The largest key of a table as text, and 0 for an empty table thanks to coalesce; this is the
// amount the merge is expected to add to the next document's ids, e.g. a largest scan id of 40
// turns B's scan 3 into 43.
QString largestId(const QString& path, const char* table)
{
    // msms_scandata has no id column; its key is scan_id.
    const QString key = QString(table) == "msms_scandata" ? "scan_id" : "id";
    return queryValue(path, QString("SELECT coalesce(max(%1), 0) FROM %2").arg(key, table));
}

// Each test gets a fresh temporary folder holding a.db and b.db, two filled documents written with
// different second arguments; out.db is left for the test to create or pre-fill.
class SQLMergerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        documenttest::writeFilledDocument(a, 1);
        documenttest::writeFilledDocument(b, 2);
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // The files of the test's folder: a failed merge leaves neither an output nor a temporary file.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files); }

    // Declared before a, b and out because their initializers call path(), and members are
    // initialized in declaration order.
    QTemporaryDir dir;
    const QString a = path("a.db");
    const QString b = path("b.db");
    const QString out = path("out.db");
    // A test may call mergeDocuments several times on this one instance, as the input checks below
    // do.
    orvo::SQLMerger merger;
};

TEST_F(SQLMergerTest, EveryReferenceResolvesAndIdsMovePastTheFirstDocument)
{
    // Offsets are A's largest ids; B's rows must come back as they were once they are subtracted.
    std::map<QString, long long> offsets;
    // Offsets are read from A before the merge; later lookups go only through key.table or
    // reference.table, so msms_scandata's own entry is never used and it takes the scans offset.
    for (const TableLinks& t : links()) {
        offsets[t.table] = largestId(a, t.table).toLongLong();
        // Every table must have rows in B, or the shifted-back comparison would pass trivially on
        // two empty lists.
        ASSERT_GT(queryValue(b, QString("SELECT count(*) FROM %1").arg(t.table)).toInt(), 0) << t.table;
    }
    ASSERT_TRUE(merger.mergeDocuments({a, b}, out));

    for (const TableLinks& t : links()) {
        SCOPED_TRACE(t.table);
        // For msms_scandata this is the scans offset, since its key holds a scan id.
        const long long own = offsets[t.key.table];
        // A's rows are untouched.
        EXPECT_EQ(
            queryRows(out,
                      QString("SELECT * FROM %1 WHERE %2 <= %3 ORDER BY rowid").arg(t.table, t.key.column).arg(own)),
            queryRows(a, QString("SELECT * FROM %1 ORDER BY rowid").arg(t.table)));
        // B's rows, shifted back.
        QStringList columns;
        for (const QString& column : queryRows(out, QString("SELECT name FROM pragma_table_info('%1')").arg(t.table))) {
            QString expression = column;
            // Key minus own: with own 40, B's row 3 stored as 43 comes back as 3.
            if (column == t.key.column)
                expression = QString("%1 - %2").arg(column).arg(own);
            // A reference is shifted back by the offset of the table it points at, not by own; 0
            // is kept as 0, since an empty reference is expected to stay unshifted.
            for (const IdColumn& reference : t.references) {
                if (column == reference.column)
                    expression =
                        QString("CASE %1 WHEN 0 THEN 0 ELSE %1 - %2 END").arg(column).arg(offsets[reference.table]);
            }
            columns << expression;
        }
        // Only rows past A's largest key, that is B's rows, are read back.
        const QStringList shiftedBack = queryRows(out, QString("SELECT %1 FROM %2 WHERE %3 > %4 ORDER BY rowid")
                                                           .arg(columns.join(", "), t.table, t.key.column)
                                                           .arg(own));
        EXPECT_EQ(shiftedBack, queryRows(b, QString("SELECT * FROM %1 ORDER BY rowid").arg(t.table)));
        // And nothing refers to a row that is not there.
        for (const IdColumn& reference : t.references) {
            // Every non-zero reference must name an existing id in its target table.
            EXPECT_EQ(queryValue(out, QString("SELECT count(*) FROM %1 WHERE %2 <> 0 AND %2 NOT IN (SELECT id FROM %3)")
                                          .arg(t.table, reference.column, reference.table)),
                      "0")
                << reference.column;
        }
    }
    // MS/MS scans of B still hang below B's scans, with the same scan indexes as in B.
    const QString parentsInB =
        "SELECT c.scan_index, p.scan_index FROM msms_scandata m JOIN scans c ON c.id = m.scan_id "
        "JOIN scans p ON p.id = m.parent_scan_id ORDER BY c.id";
    // Parent and child are compared by scan_index; ordering by child id puts A's pairs first in
    // the output.
    const QStringList bParents = queryRows(b, parentsInB);
    ASSERT_FALSE(bParents.isEmpty());
    // LIMIT -1 OFFSET n skips A's n pairs, leaving B's, which must match B's own list.
    EXPECT_EQ(queryRows(out, parentsInB + QString(" LIMIT -1 OFFSET %1").arg(queryRows(a, parentsInB).size())),
              bParents);
    // MS/MS rows with parent 0 must keep 0, so the output's count is A's count plus B's.
    EXPECT_EQ(queryValue(out, "SELECT count(*) FROM msms_scandata WHERE parent_scan_id = 0"),
              QString::number(queryValue(a, "SELECT count(*) FROM msms_scandata WHERE parent_scan_id = 0").toInt() +
                              queryValue(b, "SELECT count(*) FROM msms_scandata WHERE parent_scan_id = 0").toInt()));
    // The output's info rows equal A's alone.
    EXPECT_EQ(queryRows(out, "SELECT * FROM info"), queryRows(a, "SELECT * FROM info"));
    // integrity_check yields the single row "ok" on a sound file.
    EXPECT_EQ(queryValue(out, "PRAGMA integrity_check"), "ok");
}

TEST_F(SQLMergerTest, LaterInputsLandAfterEverythingMergedBefore)
{
    // B twice: the third input must be shifted past A and the first copy of B, not just past A.
    ASSERT_TRUE(merger.mergeDocuments({a, b, b}, out));
    for (const TableLinks& t : links()) {
        SCOPED_TRACE(t.table);
        const int countA = queryValue(a, QString("SELECT count(*) FROM %1").arg(t.table)).toInt();
        const int countB = queryValue(b, QString("SELECT count(*) FROM %1").arg(t.table)).toInt();
        // Each table holds A's rows plus two copies of B's.
        EXPECT_EQ(queryValue(out, QString("SELECT count(*) FROM %1").arg(t.table)).toInt(), countA + 2 * countB);
        // Fresh documents number from 1 without gaps, so the merged ids do too.
        if (QString(t.key.table) == t.table) {
            // E.g. 5 rows in A and 3 in B give ids 1 to 11 and a largest id of 11.
            EXPECT_EQ(largestId(out, t.table).toInt(), countA + 2 * countB);
        }
        for (const IdColumn& reference : t.references)
            EXPECT_EQ(queryValue(out, QString("SELECT count(*) FROM %1 WHERE %2 <> 0 AND %2 NOT IN (SELECT id FROM %3)")
                                          .arg(t.table, reference.column, reference.table)),
                      "0");
    }
    EXPECT_EQ(queryValue(out, "PRAGMA integrity_check"), "ok");
}

TEST_F(SQLMergerTest, ASingleInputIsCopiedExactlyOverAnExistingOutput)
{
    // A file at the output path that is not a document must be replaced.
    testsupport::writeTextFile(out, "an older output that is replaced");
    // With one input no ids shift, so the output is compared byte for byte with A.
    ASSERT_TRUE(merger.mergeDocuments({a}, out));
    QFile original(a), copy(out);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), original.readAll());
}

TEST_F(SQLMergerTest, VersionMismatchLeavesNoOutput)
{
    // B's minor version becomes 8 while A keeps its own, so the check between b and out, the
    // output begun from A, fails.
    documenttest::executeSql(b, {"UPDATE info SET value = '8' WHERE key = 'FORMAT_MINOR'"});
    LogCapture log;
    EXPECT_FALSE(merger.mergeDocuments({a, b}, out));
    EXPECT_EQ(log.at(kelt::log::ERROR),
              QStringList({"Document version mismatch, In: 0.8.0 Out: 0.9.0",
                           QString("Cannot match file versions between '%1' and '%2'").arg(b, out)}));
    // Neither out.db nor any temporary file remains after the refusal.
    EXPECT_EQ(files(), QStringList({"a.db", "b.db"}));
}

TEST_F(SQLMergerTest, UnreadableVersionsStopTheMerge)
{
    // Without the info table B's version cannot be read, which fails the same version check as a
    // mismatch.
    documenttest::executeSql(b, {"DROP TABLE info"});
    LogCapture log;
    EXPECT_FALSE(merger.mergeDocuments({a, b}, out));
    EXPECT_EQ(log.at(kelt::log::ERROR),
              QStringList({"Unable to read in document version",
                           QString("Cannot match file versions between '%1' and '%2'").arg(b, out)}));
    EXPECT_EQ(files(), QStringList({"a.db", "b.db"}));
}

TEST_F(SQLMergerTest, InputsAreNeverWrittenOrCreated)
{
    // Never created in the folder; used first as a missing input, later as an output.
    const QString missing = path("missing.db");
    {
        LogCapture log;
        // A missing second input stops the merge with one error and leaves no out.db.
        EXPECT_FALSE(merger.mergeDocuments({a, missing}, out));
        EXPECT_EQ(log.at(kelt::log::ERROR), QStringList({QString("Unable to open document '%1'").arg(missing)}));
        EXPECT_EQ(files(), QStringList({"a.db", "b.db"}));
    }
    // Snapshot of A's rows, compared after the three refused merges to show A was not written.
    const QStringList before = allRows(a);
    const QByteArray bytesBefore = testsupport::readTextFile(a).toUtf8();
    // Three spellings of A's path: plain, with ./, and through the parent folder and back; each
    // must be recognized as A.
    for (const QString& output :
         {a, path("./a.db"), QDir(dir.path()).filePath("../" + QFileInfo(dir.path()).fileName() + "/a.db")}) {
        LogCapture log;
        // A is the second input here, so refusing only when the output equals the first input
        // would not be enough.
        EXPECT_FALSE(merger.mergeDocuments({b, a}, output)) << output.toStdString();
        EXPECT_EQ(log.at(kelt::log::ERROR),
                  QStringList({QString("The output document '%1' is also an input of the merge; choose another "
                                       "output file")
                                   .arg(output)}));
    }
    EXPECT_EQ(allRows(a), before);
    {
        // A missing input named as the output: the copy of the first input would bring it into being,
        // and it would be merged into itself.
        LogCapture log;
        // sub does not exist, yet sub/../missing.db names the same file as missing, so the output
        // counts as an input even though that input is absent.
        EXPECT_FALSE(merger.mergeDocuments({a, b, path("sub/../missing.db")}, missing));
        EXPECT_EQ(log.at(kelt::log::ERROR),
                  QStringList({QString("The output document '%1' is also an input of the merge; choose another "
                                       "output file")
                                   .arg(missing)}));
        // Nothing was created at the output path.
        EXPECT_FALSE(QFile::exists(missing));
    }
    {
        // The first input missing: the copy fails and an existing output is left alone.
        testsupport::writeTextFile(out, "kept");
        LogCapture log;
        // The first input is the one copied to the output, so its absence fails before out is
        // touched.
        EXPECT_FALSE(merger.mergeDocuments({missing, a}, out));
        EXPECT_EQ(log.at(kelt::log::ERROR), QStringList({QString("Unable to copy '%1' into '%2'").arg(missing, out),
                                                         "Unable to copy first file"}));
        EXPECT_EQ(testsupport::readTextFile(out), "kept");
    }
    {
        LogCapture log;
        // An empty input list fails at the copy step, with nothing to copy.
        EXPECT_FALSE(merger.mergeDocuments({}, out));
        EXPECT_EQ(log.at(kelt::log::ERROR), QStringList({"No file to copy", "Unable to copy first file"}));
    }
}

TEST_F(SQLMergerTest, AFailingStepLeavesAnExistingOutputAsItWas)
{
    // A real document sits at the output path; a failed merge must leave it byte-identical.
    documenttest::writeFilledDocument(out, 3);
    const QByteArray before = testsupport::readFileBytes(out);
    // The earlier steps of the merge succeed on B; only the uv_specdata step finds its table gone.
    documenttest::executeSql(b, {"DROP TABLE uv_specdata"});
    LogCapture log;
    EXPECT_FALSE(merger.mergeDocuments({a, b}, out));
    EXPECT_EQ(log.at(kelt::log::ERROR), QStringList({"Unable to get uv_specdata", "Unable to mergeUVSpecdata"}));
    const QStringList info = log.at(kelt::log::INFO);
    // Besides the two errors, the driver's reason and the failing query text are logged at INFO
    // level.
    ASSERT_EQ(info.size(), 2);
    EXPECT_EQ(info[0], "Error executing query: no such table: uv_specdata");
    EXPECT_EQ(info[1], "Query text: SELECT id, uv_scan_id, wavelength, signal FROM uv_specdata");
    EXPECT_EQ(testsupport::readFileBytes(out), before);
    // Only the three files remain: no temporary file lies beside out.db.
    EXPECT_EQ(files(), QStringList({"a.db", "b.db", "out.db"}));
}

TEST_F(SQLMergerTest, AnIdThatWouldNotFitThirtyTwoBitsStopsTheMerge)
{
    // A's scans end near the largest signed 32-bit id; B's scans would wrap around.
    documenttest::executeSql(a, {"INSERT INTO scans(id, scan_index, scan_group_id) VALUES (2147483640, 77, 1)"});
    LogCapture log;
    // A's largest scan id becomes 2147483640, the scans offset; B's scans 1 to 7 reach at most
    // 2147483647, which fits, while scan 8 gives 2147483648, one past the signed 32-bit maximum,
    // so it is the one named.
    EXPECT_FALSE(merger.mergeDocuments({a, b}, out));
    const QStringList errors = log.at(kelt::log::ERROR);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0],
              "Id overflow in table scans, column id: 8 shifted by 2147483640 does not fit a signed 32-bit id");
    EXPECT_EQ(errors[1], "Unable to mergeScans");
    // No partial output is left.
    EXPECT_EQ(files(), QStringList({"a.db", "b.db"}));
}

TEST_F(SQLMergerTest, AnInputIdBeyondThirtyTwoBitsStopsTheMerge)
{
    // The largest 64-bit row id: shifting it must be refused, not overflow.
    documenttest::executeSql(b, {"INSERT INTO uv_specdata(id, uv_scan_id, wavelength, signal) VALUES "
                                 "(9223372036854775807, 1, 200.0, 1.0)"});
    LogCapture log;
    // Any positive offset added to 9223372036854775807 would overflow 64 bits; the logged value is
    // the id before shifting, with A's largest uv_specdata id as the offset.
    EXPECT_FALSE(merger.mergeDocuments({a, b}, out));
    EXPECT_EQ(log.at(kelt::log::ERROR),
              QStringList({QString("Id overflow in table uv_specdata, column id: 9223372036854775807 shifted by %1 "
                                   "does not fit a signed 32-bit id")
                               .arg(largestId(a, "uv_specdata")),
                           "Unable to mergeUVSpecdata"}));
}

TEST_F(SQLMergerTest, AReferenceBeyondThirtyTwoBitsStopsTheMergeNamingTheFirstSuchRow)
{
    // Two points of B refer to scans no 32-bit id can reach; the earlier one (in id order) is named.
    documenttest::executeSql(
        b, {"INSERT INTO ms_specdata(id, scan_id, mz, signal) VALUES (100001, 5000000000, 1.0, 1.0)",
            "INSERT INTO ms_specdata(id, scan_id, mz, signal) VALUES (100000, 6000000000, 1.0, 1.0)"});
    LogCapture log;
    // The rows were inserted in reverse order; the error names scan_id 6000000000 of row 100000,
    // so rows are checked in id order rather than insertion order.
    EXPECT_FALSE(merger.mergeDocuments({a, b}, out));
    EXPECT_EQ(
        log.at(kelt::log::ERROR),
        QStringList({QString("Id overflow in table ms_specdata, column scan_id: 6000000000 shifted by %1 does not "
                             "fit a signed 32-bit id")
                         .arg(largestId(a, "scans")),
                     "Unable to mergeMSSpecdata"}));
    EXPECT_EQ(files(), QStringList({"a.db", "b.db"}));
}

TEST_F(SQLMergerTest, AFailedFinalCommitIsAFailure)
{
    // B brings enough points to grow the output past A's size, which the limit forbids; the copy of A
    // still fits, so only the commit of the merged rows fails.
    documenttest::executeSql(b, {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                                 "INSERT INTO ms_specdata(scan_id, mz, signal) SELECT 1, 100.0 + i, i FROM n"});
    // A's size becomes the limit; B must exceed it by more than 32768 bytes so appending B's rows
    // cannot fit.
    const qint64 sizeOfA = QFileInfo(a).size();
    ASSERT_GT(QFileInfo(b).size(), sizeOfA + 32768);
    LogCapture log;
    bool merged = true;
    {
        // The limit object lives only for this block; the checks below run after it is destroyed.
        documenttest::FileSizeLimit limit(static_cast<unsigned long long>(sizeOfA));
        merged = merger.mergeDocuments({a, b}, out);
    }
    EXPECT_FALSE(merged);
    const QStringList errors = log.at(kelt::log::ERROR);
    // Exactly one error: the commit failure alone, with no step error before it.
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith("Couldn't commit DB transaction. Error: ")) << errors[0].toStdString();
    // No output and no temporary file remain after a failed commit.
    EXPECT_EQ(files(), QStringList({"a.db", "b.db"}));
}

// Before 0.8 there is no ms_saturated_data table: its offset and its step are left out.
TEST_F(SQLMergerTest, LayoutsBeforeSaturatedPointsMerge)
{
    // Turns a document into a 0.7 one: minor version 7, no ms_saturated_data, and msms_scandata
    // rebuilt with five columns by way of a scratch table.
    const QStringList downgrade = {
        "UPDATE info SET value = '7' WHERE key = 'FORMAT_MINOR'",
        "DROP TABLE ms_saturated_data",
        "CREATE TABLE old_msms AS SELECT scan_id, precursor_mz, parent_scan_id, collision_energy, activation FROM "
        "msms_scandata",
        "DROP TABLE msms_scandata",
        "CREATE TABLE msms_scandata(scan_id INTEGER PRIMARY KEY, precursor_mz REAL, parent_scan_id INTEGER, "
        "collision_energy REAL, activation TEXT);",
        "INSERT INTO msms_scandata SELECT * FROM old_msms",
        "DROP TABLE old_msms"};
    // Both inputs are downgraded, so their versions match.
    documenttest::executeSql(a, downgrade);
    documenttest::executeSql(b, downgrade);
    LogCapture log;
    // On failure the captured log is printed to show why.
    ASSERT_TRUE(merger.mergeDocuments({a, b}, out)) << log.texts().join('\n').toStdString();
    // The offsets added to B's scan and point ids in the output.
    const int scansInA = largestId(a, "scans").toInt();
    const int pointsInA = largestId(a, "ms_specdata").toInt();
    // B's points come back by subtracting the ms_specdata offset from id and the scans offset from
    // scan_id.
    EXPECT_EQ(queryRows(out, QString("SELECT id - %1, scan_id - %2, mz, signal FROM ms_specdata WHERE id > %1 ORDER BY "
                                     "id")
                                 .arg(pointsInA)
                                 .arg(scansInA)),
              queryRows(b, "SELECT * FROM ms_specdata ORDER BY id"));
    EXPECT_EQ(queryRows(out, QString("SELECT scan_id - %1, CASE parent_scan_id WHEN 0 THEN 0 ELSE parent_scan_id - %1 "
                                     "END FROM msms_scandata WHERE scan_id > %1 ORDER BY scan_id")
                                 .arg(scansInA)),
              queryRows(b, "SELECT scan_id, parent_scan_id FROM msms_scandata ORDER BY scan_id"));
    // The output, begun from the 0.7 A, still has no ms_saturated_data table.
    EXPECT_EQ(queryValue(out, "SELECT count(*) FROM sqlite_master WHERE name = 'ms_saturated_data'"), "0");
}

TEST_F(SQLMergerTest, OlderLayoutsMergeTheColumnsTheyHave)
{
    // A 0.8 document: no isolation window or group in msms_scandata.
    const QStringList downgrade = {
        "UPDATE info SET value = '8' WHERE key = 'FORMAT_MINOR'",
        "CREATE TABLE old_msms AS SELECT scan_id, precursor_mz, parent_scan_id, collision_energy, activation FROM "
        "msms_scandata",
        "DROP TABLE msms_scandata",
        "CREATE TABLE msms_scandata(scan_id INTEGER PRIMARY KEY, precursor_mz REAL, parent_scan_id INTEGER, "
        "collision_energy REAL, activation TEXT);",
        "INSERT INTO msms_scandata SELECT * FROM old_msms",
        "DROP TABLE old_msms"};
    // A 0.8 document keeps ms_saturated_data but has only five msms_scandata columns, so the merge
    // must copy just the columns present.
    documenttest::executeSql(a, downgrade);
    documenttest::executeSql(b, downgrade);
    ASSERT_TRUE(merger.mergeDocuments({a, b}, out));
    const int scansInA = largestId(a, "scans").toInt();
    // Every MS/MS row of both inputs arrives.
    EXPECT_EQ(queryValue(out, "SELECT count(*) FROM msms_scandata").toInt(),
              queryValue(a, "SELECT count(*) FROM msms_scandata").toInt() +
                  queryValue(b, "SELECT count(*) FROM msms_scandata").toInt());
    // B's rows come back with scan_id and any non-zero parent_scan_id shifted back by the scans
    // offset.
    EXPECT_EQ(queryRows(out, QString("SELECT scan_id - %1, precursor_mz, CASE parent_scan_id WHEN 0 THEN 0 ELSE "
                                     "parent_scan_id - %1 END, collision_energy, activation FROM msms_scandata WHERE "
                                     "scan_id > %1 ORDER BY scan_id")
                                 .arg(scansInA)),
              queryRows(b, "SELECT * FROM msms_scandata ORDER BY scan_id"));
}

}  // namespace
