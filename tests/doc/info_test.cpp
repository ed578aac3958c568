// ventrel-doc info on a document of every input kind, checked against the document's rows read with
// plain SQL, and the whole text of one summary.
#include "doc_fixtures.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

using doctest::DocumentKind;
using doctest::ventrelDoc;
using testsupport::queryValue;

// Runs ventrel-doc info --json and parses its standard output. It uses EXPECT rather than ASSERT
// because gtest's fatal assertions work only in functions returning void. On a nonzero status or
// bad JSON the failure is recorded and the empty object from QJsonDocument::object() is returned,
// so every later lookup in the caller fails visibly.
QJsonObject infoJson(const QString& document)
{
    const testsupport::ProcessResult result = ventrelDoc({"info", "--json", document});
    EXPECT_EQ(result.status, 0) << doctest::describe(result);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out.toStdString();
    return json.object();
}

// The value of a one-value SELECT at full precision (sqlite3's text form keeps 15 digits; the '!' form is exact).
double number(const QString& document, const QString& sql)
{
    return queryValue(document, "SELECT printf('%!.17g', (" + sql + "))").toDouble();
}

// Parameterised over doctest::documentKinds(): each DocumentKind builds one document in a folder
// and says through hasMobility whether its scan groups should show mobility.
class InfoOnEveryKind : public testing::TestWithParam<DocumentKind> {};

TEST_P(InfoOnEveryKind, AgreesWithTheDocumentsRows)
{
    QTemporaryDir folder;
    const QString document = GetParam().make(folder.path());
    const QJsonObject info = infoJson(document);
    ASSERT_EQ(info["format_version"].toString(), "0.9.0");
    const QJsonArray acquisitions = info["acquisitions"].toArray();
    // Every kind yields one acquisition, so the SQL below reads whole tables without filtering by
    // acquisition id.
    ASSERT_EQ(acquisitions.size(), 1);
    const QJsonObject acquisition = acquisitions[0].toObject();

    EXPECT_EQ(acquisition["name"].toString(), queryValue(document, "SELECT name FROM acquisitions"));
    EXPECT_EQ(acquisition["device"].toString(), queryValue(document, "SELECT device FROM acquisitions"));
    EXPECT_EQ(acquisition["mode"].toString(), queryValue(document, "SELECT mode FROM acquisitions"));
    const QJsonObject scans = acquisition["scans"].toObject();
    EXPECT_EQ(scans["total"].toDouble(), number(document, "SELECT count(*) FROM scans"));
    // Each key of by_ms_level is pasted into the SQL as the level itself, so a key "2" is checked
    // against the count of scans with mass_spec_pos = 2.
    for (const QString& level : scans["by_ms_level"].toObject().keys())
        EXPECT_EQ(scans["by_ms_level"][level].toDouble(),
                  number(document, "SELECT count(*) FROM scans WHERE mass_spec_pos = " + level))
            << "MS level " << level.toStdString();
    EXPECT_EQ(acquisition["points"].toDouble(), number(document, "SELECT count(*) FROM ms_specdata"));
    EXPECT_EQ(acquisition["mz"]["min"].toDouble(), number(document, "SELECT min(mz) FROM ms_specdata"));
    EXPECT_EQ(acquisition["mz"]["max"].toDouble(), number(document, "SELECT max(mz) FROM ms_specdata"));
    EXPECT_EQ(acquisition["retention_time_minutes"]["min"].toDouble(), number(document, "SELECT min(time) FROM scans"));
    EXPECT_EQ(acquisition["retention_time_minutes"]["max"].toDouble(), number(document, "SELECT max(time) FROM scans"));
    // with_parent counts only MS/MS rows whose parent_scan_id names an existing scan. The next
    // check makes without_parent the rest: with 5 rows and 3 resolvable parents, the JSON must
    // give 3 and 2.
    EXPECT_EQ(acquisition["msms_scans"]["with_parent"].toDouble(),
              number(document, "SELECT count(*) FROM msms_scandata WHERE parent_scan_id IN (SELECT id FROM scans)"));
    EXPECT_EQ(
        acquisition["msms_scans"]["with_parent"].toDouble() + acquisition["msms_scans"]["without_parent"].toDouble(),
        number(document, "SELECT count(*) FROM msms_scandata"));

    const QJsonArray groups = acquisition["scan_groups"].toArray();
    // One JSON entry per scan_groups row; each entry's id is then used to look up that group's
    // type and scan count.
    ASSERT_EQ(groups.size(), number(document, "SELECT count(*) FROM scan_groups"));
    bool mobilityShown = false;
    for (const QJsonValue& value : groups) {
        const QJsonObject group = value.toObject();
        const QString id = QString::number(group["id"].toInt());
        EXPECT_EQ(group["type"].toString(),
                  queryValue(document, "SELECT type FROM scan_group_types WHERE scan_group_id = " + id));
        EXPECT_EQ(group["scans"].toDouble(),
                  number(document, "SELECT count(*) FROM scans WHERE scan_group_id = " + id));
        // Becomes true once any group carries a mobility object, and is then compared with what
        // the kind declares.
        mobilityShown = mobilityShown || group["mobility"].isObject();
    }
    EXPECT_EQ(mobilityShown, GetParam().hasMobility);
    // A document without scans would let every count above agree at zero, so at least one scan is
    // required.
    EXPECT_GT(scans["total"].toDouble(), 0);
}

// Each instance is named after its kind's name, which gtest needs to be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, InfoOnEveryKind, testing::ValuesIn(doctest::documentKinds()),
                         [](const testing::TestParamInfo<DocumentKind>& info) { return info.param.name; });

TEST(Info, TimsTofMobilityIsTheInverseOfTheChunksUpperEnd)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("TimsTofPasef").make(folder.path());
    const QJsonObject info = infoJson(document);
    const QJsonObject group = info["acquisitions"][0]["scan_groups"][0].toObject();
    const QJsonObject mobility = group["mobility"].toObject();
    EXPECT_EQ(mobility["quantity"].toString(), "1/K0");
    EXPECT_EQ(mobility["unit"].toString(), QString::fromUtf8("V·s/cm²"));
    EXPECT_EQ(mobility["chunks"].toDouble(),
              number(document, "SELECT count(*) FROM scan_group_chunks WHERE scan_group_id = 1"));
    // Inverting reverses the order, so the smallest 1/K0 comes from the largest chunk upper end:
    // upper ends 0.8 and 1.6 give a min of 0.625 and a max of 1.25. EXPECT_DOUBLE_EQ allows a few
    // ulps of difference in the division.
    EXPECT_DOUBLE_EQ(mobility["min"].toDouble(), number(document, "SELECT 1.0 / max(max) FROM scan_group_chunks"));
    EXPECT_DOUBLE_EQ(mobility["max"].toDouble(), number(document, "SELECT 1.0 / min(max) FROM scan_group_chunks"));
}

TEST(Info, RadioTracesWithTheirPoints)
{
    QTemporaryDir folder;
    const QString document = doctest::documentKind("XcaliburTextWithLauraRadioTrace").make(folder.path());
    const QJsonObject info = infoJson(document);
    const QJsonArray radio = info["acquisitions"][0]["radio"].toArray();
    ASSERT_EQ(radio.size(), 1);
    const QJsonArray traces = radio[0]["traces"].toArray();
    // Gives one "name|count" row per radio chromatogram in id order. The LEFT JOIN keeps a trace
    // without data points as "name|0", so the JSON must list it with 0 points in the same
    // position.
    const QStringList rows = testsupport::queryRows(
        document,
        "SELECT c.name, count(d.id) FROM radio_chromatograms c "
        "LEFT JOIN radio_chromatogram_data d ON d.radio_chromatogram_id = c.id GROUP BY c.id ORDER BY c.id");
    ASSERT_EQ(traces.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(traces[i]["name"].toString() + "|" + QString::number(traces[i]["points"].toInt()), rows[i]);
}

TEST(Info, TextSummaryOfADriftTimeRunWithUvAndFluorescence)
{
    QTemporaryDir folder;
    const QString document = doctest::writeDriftTimeDocument(folder.filePath("im.db"));
    // im.db is passed by its bare name with the folder given to ventrelDoc, and the summary's
    // first line echoes the name as given.
    const testsupport::ProcessResult result = ventrelDoc({"info", "im.db"}, folder.path());
    ASSERT_EQ(result.status, 0) << doctest::describe(result);
    // The figures agree among themselves: 13 scans split as 12 MS1 plus 1 MS2, the single MS/MS
    // scan counted as having a parent, and 4 chunks in both mobility mentions. The merged-document
    // test checks the same figures again.
    EXPECT_EQ(result.out.toStdString(),
              "LC/MS document im.db (format 0.9.0), 1 acquisition\n"
              "\n"
              "Acquisition 1: C:/data/waters_im_run.raw\n"
              "  device:          Waters Q-TOF\n"
              "  mode:            MSE\n"
              "  solution:        (none)\n"
              "  scan groups:     1\n"
              "    group 1 (id 1): Chunk IM Low-Energy MS, energy 0.00, 13 scans, 4 chunks; mobility in 4 chunks, "
              "drift time 0.5000 to 2.0000 ms\n"
              "  scans:           13 (MS1: 12, MS2: 1)\n"
              "  retention time:  0.0000 to 0.5000 min\n"
              "  m/z:             120.5000 to 750.0625\n"
              "  points:          38\n"
              "  MS/MS scans:     1 with a parent, 0 without\n"
              "  UV:              1 channel, 2 scans, 4 points\n"
              "  radio:           none\n"
              "  fluorescence:    \"FLR\": 1 trace (\"FLR 1\" 2 points)\n");
}

TEST(Info, EachAcquisitionOfAMergedDocumentOnItsOwn)
{
    QTemporaryDir folder;
    const QString first = doctest::documentKind("CsvSpectra").make(folder.path());
    const QString second = doctest::writeDriftTimeDocument(folder.filePath("im.db"));
    const QString merged = folder.filePath("merged.db");
    // The checks below show the first input becoming acquisition 1 and the drift-time document
    // acquisition 2 of the merged file.
    doctest::convert({"SQLITE_MERGE", first, second, merged});
    const QJsonArray acquisitions = infoJson(merged)["acquisitions"].toArray();
    ASSERT_EQ(acquisitions.size(), 2);
    const QJsonObject firstInfo = infoJson(first);
    // The first acquisition is compared with info on the CSV document itself, so its point count
    // need not be written out.
    EXPECT_EQ(acquisitions[0]["points"].toInt(), firstInfo["acquisitions"][0]["points"].toInt());
    // 38 points, 13 scans and 4 UV points repeat the drift-time document's text summary, so its
    // figures pass through the merge unchanged.
    EXPECT_EQ(acquisitions[1]["points"].toInt(), 38);
    EXPECT_EQ(acquisitions[1]["scans"]["total"].toInt(), 13);
    EXPECT_EQ(acquisitions[1]["uv"]["points"].toInt(), 4);
    // The CSV document holds no UV data, so its acquisition must report 0 UV points rather than
    // the other acquisition's.
    EXPECT_EQ(acquisitions[0]["uv"]["points"].toInt(), 0);
}

}  // namespace
