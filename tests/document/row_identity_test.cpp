// Documents written, appended to and merged hold, table by table, exactly the rows they held when every
// row was written by its own statement and merged row by row: tests/data/document/rows.sha256 keeps,
// per table, the number of rows and a digest of their exact values as that earlier code wrote them.
// The acquisitions have spectra, lists and traces of lengths around the writer's batches of 64 rows,
// and saturated points at the edges of those batches.
#include "document/sql_exporter.h"
#include "document/sql_merger.h"
#include "document_test_support.h"
#include "model/acquisition.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <QCryptographicHash>
#include <QTemporaryDir>
#include <map>

namespace {

// Flags a point when its index appears in `saturated`; indices at or past `points` never match, so
// one list serves every length. Example: with 65 points and {0, 62, 63, 64, 127, 128}, points 0,
// 62, 63 and 64 are saturated.
nolda::Spectrum spectrumOf(int points, double firstMz, const std::vector<int>& saturated)
{
    nolda::Spectrum spectrum;
    for (int i = 0; i < points; ++i) {
        const bool flagged = std::find(saturated.begin(), saturated.end(), i) != saturated.end();
        // The 1e-9·i² term only touches the last digits of each m/z, which the 17-digit digest
        // still covers; signals repeat every 17 points, so i = 18 gives 100 + 3.25 × 1 = 103.25.
        spectrum.append(firstMz + 0.0137 * i + 1e-9 * i * i, 100.0f + 3.25f * float(i % 17), flagged);
    }
    return spectrum;
}

nolda::Trace traceOf(const QString& name, int points, double scale)
{
    nolda::Trace trace(name);
    // For scale 2.0, point 3 is (0.013 × 3 × 2, 7.5 × 3 + 2) = (0.078, 24.5).
    for (int t = 0; t < points; ++t)
        trace.addPoint(0.013 * t * scale, float(7.5 * t + scale));
    return trace;
}

// An acquisition that gives every table rows; `variant` changes its values and a few of its sizes.
nolda::Acquisition acquisitionOf(int variant)
{
    nolda::Acquisition acquisition;
    acquisition.setName(QStringLiteral("acquisition %1").arg(variant));
    acquisition.setMode(nolda::Mode::DDS);
    acquisition.setDevice(nolda::Device::ThermoOrbitrap);
    acquisition.setIncubationTime(2.5 * variant);

    nolda::ScanGroup& group = acquisition.appendScanGroup(nolda::ScanGroup(1, nolda::ScanGroupType::DDS, 25.125));
    group.setChunks({nolda::ScanGroupChunk(0, nolda::ChunkType::IM, 1.0, 2.0),
                     nolda::ScanGroupChunk(1, nolda::ChunkType::MZ, 2.0, 3.5)});
    std::map<double, double> mzs;
    // 66 to 68 m/z entries for variants 1 to 3, past one batch of 64; the map keeps them sorted by
    // m/z.
    for (int m = 0; m < 65 + variant; ++m)
        mzs[100.0 + 0.71 * m] = 0.05 * m;
    group.setChunkMzs(1, mzs);
    group.setChunkMzs(2, {{150.25, 1.5}});
    // Inner keys 1 and 2 under key 1, 40 CCS entries each, 80 rows in all.
    auto& ccs = group.chunkCcs();
    for (int m = 0; m < 40; ++m) {
        ccs[1][1][300.0 + m] = 150.0 + m;
        ccs[1][2][600.0 + m] = 250.0 + m;
    }
    // Spectra of 0, 1, 63, 64, 65 and 129 points (+ variant), saturated at batch edges; MS/MS children
    // with a grandchild; an orphan MS/MS scan at the top.
    const int lengths[] = {0, 1, 63, 64, 65, 129 + variant};
    // Ids run across scans and descendants: s = 0 takes 1, s = 1 takes 2 to 4 with its child and
    // grandchild, up to 12 for s = 5, leaving 13 for the orphan.
    int id = 1;
    for (int s = 0; s < 6; ++s) {
        auto* scan = new nolda::MSScan;
        scan->setId(id++);
        scan->setStartTime(0.123456789 * s + variant);
        scan->setMassSpecPos(1);
        scan->setPolarity(nolda::Polarity::Positive);
        // Only the third MS scan has an in-source CE; the others carry -1.
        scan->setInSourceCE(s == 2 ? 35.0 : -1.0);
        // Saturated indices sit on both sides of the 64-point boundaries (63/64 and 127/128) plus
        // the first point; shorter spectra simply include fewer of them.
        scan->setSpectrum(spectrumOf(lengths[s], 100.0 + s, {0, 62, 63, 64, 127, 128}));
        // Odd s (1, 3, 5) get a child and a grandchild, so the group holds 6 MS scans, 3 children,
        // 3 grandchildren and the orphan: 13 scan rows.
        if (s % 2 == 1) {
            auto* child = new nolda::MSMSScan;
            child->setId(id++);
            child->setMassSpecPos(2);
            child->setPrecursor(400.123 + s, 2.0);
            child->setCollisionEnergy(27.5);
            child->setActivation(nolda::Activation::HCD);
            child->setSpectrum(spectrumOf(20 + s, 50.0, {3}));
            child->setParent(scan);
            scan->addChild(child);
            auto* grandchild = new nolda::MSMSScan;
            grandchild->setId(id++);
            grandchild->setMassSpecPos(3);
            grandchild->setPrecursor(300.5, 0.0);
            grandchild->setSpectrum(spectrumOf(3, 20.0, {}));
            grandchild->setParent(child);
            child->addChild(grandchild);
        }
        group.addScan(scan);
    }
    auto* orphan = new nolda::MSMSScan;
    orphan->setId(id++);
    orphan->setMassSpecPos(2);
    orphan->setPrecursor(555.5, 1.0);
    // 66 points put the orphan's saturated index 65 just past one 64-point batch.
    orphan->setSpectrum(spectrumOf(66, 70.0, {1, 65}));
    group.addScan(orphan);

    nolda::UVScanGroup& uvGroup = acquisition.appendUVScanGroup(nolda::UVScanGroup(0));
    for (int u = 0; u < 2; ++u) {
        nolda::UVScan uv(u + 1, 0.2 * u);
        // UV scans of 65 and 66 points, both past one batch.
        for (int w = 0; w < 65 + u; ++w)
            uv.addPoint(200.0f + w, 1.5f * w + variant);
        uvGroup.scans().push_back(uv);
    }
    std::vector<double> products;
    // 33 products for each of two precursors: 66 transition rows per acquisition.
    for (int p = 0; p < 33; ++p)
        products.push_back(100.0 + p);
    acquisition.mrmTransitions()[500.0 + variant] = products;
    acquisition.mrmTransitions()[600.0] = products;

    acquisition.radio().setName(QStringLiteral("radio"));
    // Radio gets a 65-point trace and a single-point trace; fluorescence one trace of 64 + variant
    // points.
    acquisition.radio().appendTrace(traceOf(QStringLiteral("first"), 65, 1.0));
    acquisition.radio().appendTrace(traceOf(QStringLiteral("second"), 1, 2.0));
    acquisition.fluo().setName(QStringLiteral("fluo"));
    acquisition.fluo().appendTrace(traceOf(QStringLiteral("fluo"), 64 + variant, 3.0));
    return acquisition;
}

// ASSERT_TRUE inside a void helper returns only from the helper, so the test goes on after a
// failed export and fails later at the digest comparison.
void exportInto(const QString& path, int variant, bool append)
{
    orvo::SQLExporter exporter;
    QMultiMap<QString, QString> metadata;
    metadata.insert(QStringLiteral("operator"), QStringLiteral("O'Neil"));
    ASSERT_TRUE(exporter.exportAcquisition(acquisitionOf(variant), path, append, "lcms/db_document",
                                           {QStringLiteral("caffeine"), QStringLiteral("water")}, metadata));
}

// "table rows digest" per table: the digest covers every row in id order, every value with its type and,
// for reals, all 17 significant digits.
QStringList tableDigests(const QString& path)
{
    sqlite3* db = nullptr;
    // Opened read-only, so computing the digests cannot change the document under check.
    EXPECT_EQ(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    QStringList lines;
    for (const QString& table : documenttest::documentTables()) {
        sqlite3_stmt* select = nullptr;
        // ORDER BY rowid fixes the row order, so the digest depends only on the stored values and
        // their order.
        EXPECT_EQ(sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " ORDER BY rowid").toUtf8().constData(), -1,
                                     &select, nullptr),
                  SQLITE_OK);
        QCryptographicHash digest(QCryptographicHash::Sha256);
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            QByteArray row;
            for (int c = 0; c < sqlite3_column_count(select); ++c) {
                // Each value is tagged with its storage class, so an integer 1, a real 1.0 and a
                // text '1' hash differently; blobs go through the text branch.
                switch (sqlite3_column_type(select, c)) {
                    case SQLITE_INTEGER:
                        row += "i" + QByteArray::number(sqlite3_column_int64(select, c));
                        break;
                    case SQLITE_FLOAT:
                        // 17 significant digits round-trip any double, so a change in the last bit
                        // of a stored real changes the digest.
                        row += "r" + QByteArray::number(sqlite3_column_double(select, c), 'g', 17);
                        break;
                    case SQLITE_NULL:
                        row += "n";
                        break;
                    default:
                        row += "t" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(select, c)));
                }
                row += '|';
            }
            // Each value ends in '|' and each row in '\n': a row (1, 'x', 2.5, NULL) hashes as
            // "i1|tx|r2.5|n|\n".
            digest.addData(row + '\n');
            ++rows;
        }
        sqlite3_finalize(select);
        // One line per table, "table rows hexdigest", in documentTables() order, the same form as
        // the lines of rows.sha256.
        lines << QStringLiteral("%1 %2 %3").arg(table).arg(rows).arg(QString::fromLatin1(digest.result().toHex()));
    }
    sqlite3_close(db);
    return lines;
}

// The expected lines of one document in rows.sha256: those after the line "[name]".
QStringList expectedDigests(const QString& name)
{
    const QStringList lines =
        testsupport::readTextFile(testsupport::testDataDir() + "/document/rows.sha256").split('\n');
    // A missing section gives -1; the loop condition then stops at once and an empty list comes
    // back, which the comparison rejects.
    const int start = lines.indexOf("[" + name + "]");
    EXPECT_GE(start, 0) << name.toStdString();
    QStringList expected;
    // The section ends at the next "[...]" header, a blank line or the end of the file.
    for (int i = start + 1; start >= 0 && i < lines.size() && !lines[i].startsWith('[') && !lines[i].isEmpty(); ++i)
        expected << lines[i];
    return expected;
}

TEST(RowIdentity, WrittenAppendedAndMergedDocumentsHoldTheRowsTheyHeldBefore)
{
    QTemporaryDir dir;
    const QString written = dir.filePath("written.db");
    // written holds two acquisitions: variant 1, then variant 2 appended into the same file.
    exportInto(written, 1, false);
    exportInto(written, 2, true);
    const QString other = dir.filePath("other.db");
    exportInto(other, 3, false);
    const QString merged = dir.filePath("merged.db");
    orvo::SQLMerger merger;
    // merged combines the two-acquisition document with variant 3's single-acquisition document
    // into a new file.
    ASSERT_TRUE(merger.mergeDocuments({written, other}, merged));

    for (const auto& [name, path] :
         {std::pair{QStringLiteral("written"), written}, {QStringLiteral("merged"), merged}}) {
        const QStringList actual = tableDigests(path);
        // Checking the count first stops the test when the digest list is short, before the
        // line-by-line comparison.
        ASSERT_EQ(actual.size(), documenttest::documentTables().size());
        EXPECT_EQ(actual, expectedDigests(name)) << "[" << name.toStdString() << "]\n"
                                                 << actual.join('\n').toStdString();
    }
}

}  // namespace
