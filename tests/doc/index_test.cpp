// ventrel-doc index: the look-up indexes are added once, rows and tables stay as they are, and an
// indexed document is still a document to ventrel (append), to the merger and to ventrel-doc itself.
#include "doc_fixtures.h"
#include "document/document_test_support.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

using doctest::ventrelDoc;
using testsupport::queryRows;
using testsupport::queryValue;

// Every table with its definition and its number of rows.
QStringList tablesAndRows(const QString& document)
{
    // Each line is "name: CREATE statement rows N". Comparing these before and after indexing
    // shows that no definition or row count changed.
    QStringList result;
    for (const QString& table :
         queryRows(document, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
        result << table + ": " + queryValue(document, "SELECT sql FROM sqlite_master WHERE name = '" + table + "'") +
                      " rows " + queryValue(document, "SELECT count(*) FROM " + table);
    return result;
}

QStringList indexes(const QString& document)
{
    // Indexes named sqlite_autoindex are made by SQLite for table constraints, so leaving them out
    // keeps only the indexes that were created explicitly.
    return queryRows(document,
                     "SELECT name || ' ' || tbl_name FROM sqlite_master WHERE type = 'index' "
                     "AND name NOT LIKE 'sqlite_autoindex%' ORDER BY name");
}

TEST(Index, AddsTheLookUpIndexesOnceAndLeavesTheRowsAlone)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("TimsTofDiaPasef").make(folder.path());
    const QStringList before = tablesAndRows(document);
    // This kind of document has 22 tables; the check makes sure indexing is compared against the
    // full set.
    ASSERT_EQ(before.size(), 22);

    const testsupport::ProcessResult first = ventrelDoc({"index", document});
    ASSERT_EQ(first.status, 0) << doctest::describe(first);
    // Each index gets one line: its state, padded, then "name on table(column)". Lines in the
    // first run start with "added".
    EXPECT_TRUE(first.out.startsWith("added    idx_ms_specdata_scan_id on ms_specdata(scan_id)\n"))
        << first.out.toStdString();
    // The summary line names the document and the count, which agrees with the 16 indexes counted
    // below.
    EXPECT_TRUE(first.out.endsWith(document + ": 16 indexes added\n")) << first.out.toStdString();
    const QStringList added = indexes(document);
    EXPECT_EQ(added.size(), 16);
    EXPECT_TRUE(added.contains("idx_msms_scandata_parent_scan_id msms_scandata"));
    EXPECT_TRUE(added.contains("idx_scan_group_chunks_scan_group_id_chunk_index scan_group_chunks"));
    EXPECT_EQ(tablesAndRows(document), before);
    EXPECT_EQ(queryValue(document, "PRAGMA integrity_check"), "ok");
    // The look-up of one scan's points now goes through the index instead of reading the whole table.
    EXPECT_TRUE(queryRows(document, "EXPLAIN QUERY PLAN SELECT mz FROM ms_specdata WHERE scan_id = 3")
                    .join(' ')
                    .contains("idx_ms_specdata_scan_id"));

    // A second run must add nothing, say so in its summary, and leave the index list exactly as it
    // was.
    const testsupport::ProcessResult second = ventrelDoc({"index", document});
    ASSERT_EQ(second.status, 0) << doctest::describe(second);
    EXPECT_FALSE(second.out.contains("added ")) << second.out.toStdString();
    EXPECT_TRUE(second.out.endsWith(document + ": every index was already present\n"));
    EXPECT_EQ(indexes(document), added);
}

TEST(Index, AnIndexTheUserMadeServesItsLookUpAndAMissingTableIsPassedOver)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("CsvSpectra").make(folder.path());
    // Documents before format 0.8 have no ms_saturated_data.
    documenttest::executeSql(document,
                             {"CREATE INDEX my_points ON ms_specdata(scan_id, mz)", "DROP TABLE ms_saturated_data"});
    const testsupport::ProcessResult result = ventrelDoc({"index", document});
    ASSERT_EQ(result.status, 0) << doctest::describe(result);
    // The user's index begins with scan_id, so it is reported as "present" for the
    // ms_specdata(scan_id) look-up, ahead of any added line.
    EXPECT_TRUE(result.out.startsWith("present  my_points on ms_specdata(scan_id)\n")) << result.out.toStdString();
    // The dropped table is passed over without a word, rather than failing the command.
    EXPECT_FALSE(result.out.contains("ms_saturated_data"));
    EXPECT_TRUE(result.out.endsWith(": 14 indexes added\n")) << result.out.toStdString();
}

TEST(Index, AnIndexedDocumentIsStillAppendedToMergedAndExportedAlike)
{
    QTemporaryDir folder;
    // The TimsTofPasef document is indexed below, while the drift-time document is never indexed,
    // so every merge pairs an indexed input with a plain one.
    const QString indexed = doctest::documentKind("TimsTofPasef").make(folder.path());
    const QString plain = doctest::writeDriftTimeDocument(folder.filePath("plain.db"));
    const QString mzmlBefore = folder.filePath("before.mzML");
    // The mzML export and the JSON info are taken before indexing, and after indexing both must
    // come out identical.
    ASSERT_EQ(ventrelDoc({"mzml", indexed, mzmlBefore}).status, 0);
    const QString infoBefore = ventrelDoc({"info", "--json", indexed}).out;
    ASSERT_EQ(ventrelDoc({"index", indexed}).status, 0);

    const QString mzmlAfter = folder.filePath("after.mzML");
    ASSERT_EQ(ventrelDoc({"mzml", indexed, mzmlAfter}).status, 0);
    EXPECT_EQ(testsupport::readTextFile(mzmlAfter), testsupport::readTextFile(mzmlBefore));
    EXPECT_EQ(ventrelDoc({"info", "--json", indexed}).out, infoBefore);

    const int points = queryValue(indexed, "SELECT count(*) FROM ms_specdata").toInt();
    const int plainPoints = queryValue(plain, "SELECT count(*) FROM ms_specdata").toInt();
    // Merging in both orders shows that an indexed document works as either input, and the point
    // counts of the two inputs must add up.
    for (const QStringList& inputs : {QStringList{indexed, plain}, QStringList{plain, indexed}}) {
        const QString merged = folder.filePath("merged.db");
        doctest::convert(QStringList{"SQLITE_MERGE"} + inputs + QStringList{merged});
        EXPECT_EQ(queryValue(merged, "SELECT count(*) FROM ms_specdata").toInt(), points + plainPoints);
        EXPECT_EQ(queryValue(merged, "PRAGMA integrity_check"), "ok");
        // Removed so that the other order writes a new merged file.
        QFile::remove(merged);
    }

    // "-a" appends a second acquisition to the indexed document, which the count of 2 below
    // confirms.
    doctest::convert({"-a", "-m", "DDS", testsupport::sourceDir() + "/samples/spectra.csv", indexed});
    EXPECT_EQ(queryValue(indexed, "SELECT count(*) FROM acquisitions"), "2");
    EXPECT_EQ(queryValue(indexed, "PRAGMA integrity_check"), "ok");
    // The appended rows are in the indexes too: a look-up through the index finds them.
    const int appended = queryValue(indexed, "SELECT count(*) FROM ms_specdata").toInt() - points;
    ASSERT_GT(appended, 0);
    // INDEXED BY makes SQLite use that index or fail, so matching the count shows the appended
    // rows of acquisition 2 are reachable through it.
    EXPECT_EQ(queryValue(indexed,
                         "SELECT count(*) FROM ms_specdata INDEXED BY idx_ms_specdata_scan_id "
                         "WHERE scan_id IN (SELECT s.id FROM scans s JOIN scan_groups g "
                         "ON g.id = s.scan_group_id WHERE g.acquisition_id = 2)")
                  .toInt(),
              appended);
}

}  // namespace
