// UV (photodiode-array) spectra of a UNIFI sample result: the counting pass, the paging decision with
// and without a UV/MS ratio, the retried and the fatal page errors, and the spectrum-info list echoed on
// standard output without the access token.
#include "unifi_conversion_support.h"

#include <limits>

namespace {

using conversion::describe;
using unifitest::Server;

// `count` UV spectra, a tenth of a minute apart, each with three wavelengths.
QJsonArray uvRun(int count)
{
    QJsonArray spectra;
    for (int i = 0; i < count; ++i)
        spectra.append(QJsonObject{{"retentionTime", 0.1 * i},
                                   {"valuesX", QJsonArray{200, 250, 300}},
                                   {"valuesY", QJsonArray{i, 2 * i, 3 * i}}});
    return spectra;
}

// Four mass spectra, `uvCount` UV spectra under the second PDA entry, and `faults`.
QJsonObject uvScenario(int uvCount, const QJsonArray& faults = {})
{
    const QJsonArray infos{QJsonObject{{"name", "TIC"}, {"id", "tic"}}, QJsonObject{{"name", "PDA 1"}, {"id", "pda-1"}},
                           QJsonObject{{"name", "PDA 2"}, {"id", "pda-2"}}};
    return QJsonObject{{"mse", QJsonObject{{"low", unifitest::lowEnergyRun(4)}}},
                       {"uv", QJsonObject{{"infos", infos}, {"spectra", uvRun(uvCount)}}},
                       {"faults", faults}};
}

// The UV requests in order, "infos" for the spectrum-info list and "skip/top" for data pages.
QStringList uvRequests(const Server& server)
{
    QStringList requests;
    for (const QJsonObject& request : server.requests()) {
        const QString path = request["path"].toString();
        if (path.endsWith("/spectruminfos"))
            requests << "infos";
        else if (path.endsWith("/spectruminfos(pda-2)/data"))
            requests << request["query"].toObject()["$skip"].toString() + "/" +
                            request["query"].toObject()["$top"].toString();
        else if (path.contains("spectruminfos"))
            requests << path;
    }
    return requests;
}

const QString kUvScans = QStringLiteral(
    "SELECT s.scan_index, round(s.time, 2), count(d.id), group_concat(d.wavelength || ':' || d.signal, ' ') FROM "
    "uv_scans s LEFT JOIN uv_specdata d ON d.uv_scan_id = s.id GROUP BY s.id ORDER BY s.scan_index");

QString uvScanRow(int index, int spectrum)
{
    return QStringLiteral("%1|%2|3|200.0:%3.0 250.0:%4.0 300.0:%5.0")
        .arg(index)
        .arg(QString::number(0.1 * spectrum, 'f', 1))
        .arg(spectrum)
        .arg(2 * spectrum)
        .arg(3 * spectrum);
}

class UnifiUv : public unifitest::UnifiConversion {};

TEST_F(UnifiUv, PagingFollowsTheUvMsRatio)
{
    const struct {
        const char* name;
        QStringList ratioOption;
        int uvCount;
        QStringList requests;
        QVector<int> spectraKept;
    } cases[] = {
        // Without a ratio every spectrum is fetched, five at a time.
        {"no ratio", {}, 12, {"infos", "0/1", "infos", "0/5", "5/5", "10/5"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        // 40 UV spectra for 4 mass spectra at ratio 1: every 10th, one at a time.
        {"ratio with a step of 10",
         {"-r", "1"},
         40,
         {"infos", "0/1", "infos", "0/1", "10/1", "20/1", "30/1"},
         {0, 10, 20, 30}},
        // A step below 5 (12 / 4 / 1 = 3): fetched five at a time, then every 3rd kept.
        {"ratio with a step of 3", {"-r", "1"}, 12, {"infos", "0/1", "infos", "0/5", "5/5", "10/5"}, {0, 3, 6, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        const Server server(dir.path(), withAccess(uvScenario(c.uvCount)));
        const conversion::Run run = convert(server, QStringList{"-m", "MSE", "-u"} + c.ratioOption);
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(uvRequests(server), c.requests);
        QStringList expected;
        for (int i = 0; i < c.spectraKept.size(); ++i)
            expected << uvScanRow(i + 1, c.spectraKept[i]);
        EXPECT_EQ(rows(kUvScans), expected);
    }
}

// A bad request (Qt's 302) and an internal server error (401) are asked again, as is an unknown network
// error (99), which no HTTP answer can produce; other errors end the UV step, and the mass spectra still
// convert.
TEST_F(UnifiUv, PageErrorsAreRetriedOrEndTheUvStep)
{
    const QJsonArray retried{QJsonObject{{"request", "uv"}, {"skip", 5}, {"status", 500}},
                             QJsonObject{{"request", "uv"}, {"skip", 5}, {"status", 400}}};
    {
        const Server server(dir.path(), withAccess(uvScenario(12, retried)));
        const conversion::Run run = convert(server, {"-m", "MSE", "-u"});
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(uvRequests(server), (QStringList{"infos", "0/1", "infos", "0/5", "5/5", "5/5", "5/5", "10/5"}));
        EXPECT_EQ(rows("SELECT count(*) FROM uv_scans"), QStringList{"12"});
    }
    QFile::remove(output);
    const Server server(dir.path(),
                        withAccess(uvScenario(12, {QJsonObject{{"request", "uv"}, {"skip", 5}, {"status", 404}}})));
    const conversion::Run run = convert(server, {"-m", "MSE", "-u"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(uvRequests(server), (QStringList{"infos", "0/1", "infos", "0/5", "5/5"}));
    ASSERT_EQ(run.problems().size(), 1) << describe(run);
    EXPECT_TRUE(run.problems()[0].startsWith("[ERROR] Network error: 203 - ")) << describe(run);
    EXPECT_EQ(rows("SELECT count(*) FROM uv_scans"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT count(*) FROM scans"), QStringList{"4"});
}

// A total the pages do not bear out: an empty page before it ends the UV spectra (paging on would ask
// up to any total), and a negative total is unreadable (the smallest int, with one mass spectrum and a
// ratio of -1, made the step's division trap).
TEST_F(UnifiUv, TotalsThatThePagesDoNotBearOut)
{
    const struct {
        const char* name;
        int total;
        int massSpectra;
        QStringList ratioOption;
        QStringList requests;
        int uvScans;
        QString problem;
    } cases[] = {
        {"more announced than served",
         100000,
         4,
         {},
         {"infos", "0/1", "infos", "0/5", "5/5", "10/5", "15/5"},
         12,
         "[WARNING] The UV page at $skip=15 is empty although 100000 spectra were announced; the UV spectra end "
         "there"},
        {"negative",
         std::numeric_limits<int>::min(),
         1,
         {"-r", "-1"},
         {"infos", "0/1", "infos", "0/5"},
         0,
         "[ERROR] unable to read UV data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        QJsonObject scenario = uvScenario(12);
        scenario["mse"] = QJsonObject{{"low", unifitest::lowEnergyRun(c.massSpectra)}};
        QJsonObject uv = scenario["uv"].toObject();
        uv["total"] = c.total;
        scenario["uv"] = uv;
        const Server server(dir.path(), withAccess(scenario));
        const conversion::Run run = convert(server, QStringList{"-m", "MSE", "-u"} + c.ratioOption);
        ASSERT_EQ(run.status, 0) << describe(run);
        EXPECT_EQ(uvRequests(server), c.requests);
        EXPECT_EQ(run.problems(), QStringList{c.problem});
        EXPECT_EQ(rows("SELECT count(*) FROM uv_scans"), QStringList{QString::number(c.uvScans)});
        EXPECT_EQ(rows("SELECT count(*) FROM scans"), QStringList{QString::number(c.massSpectra)});
    }
}

TEST_F(UnifiUv, NoPhotodiodeArrayMeansNoUvPages)
{
    QJsonObject scenario = uvScenario(12);
    scenario["uv"] = QJsonObject{{"infos", QJsonArray{QJsonObject{{"name", "TIC"}, {"id", "tic"}}}}};
    const Server server(dir.path(), withAccess(scenario));
    const conversion::Run run = convert(server, {"-m", "MSE", "-u"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(uvRequests(server), QStringList{"infos"});
    EXPECT_EQ(rows("SELECT count(*) FROM uv_scan_groups"), QStringList{"0"});
}

}  // namespace
