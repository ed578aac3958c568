// MSe sample results fetched from the stand-in UNIFI server by the built program: the page sequence,
// the retry of a page the server answers with "too many requests", drift-time alignment into mobility
// chunks, scan ids and chunk indexes of spectra with one scan per drift bin, polarity, saturation.
#include "unifi_conversion_support.h"

namespace {

using conversion::describe;
using unifitest::lowEnergyRun;
using unifitest::mseSpectrum;
using unifitest::scan;
using unifitest::Server;

// `count` spectra of `energy` with two drift bins each; polarity by the stream's values.
QJsonArray twoBinRun(int count, int energy, int polarity, double firstTime)
{
    QJsonArray spectra;
    const QJsonObject peak = scan({400.0, 400.01, 400.02, 400.03, 400.04}, {0, 50, 100, 50, 0});
    const QJsonObject higherPeak = scan({600.0, 600.01, 600.02, 600.03, 600.04}, {0, 40, 80, 40, 0});
    for (int i = 0; i < count; ++i)
        spectra.append(mseSpectrum(firstTime + 0.1 * i, energy, polarity, QJsonArray{peak, higherPeak}));
    return spectra;
}

QString page(const QString& energy, int skip, int top)
{
    return QStringLiteral("GET spectra/mass.mse?$filter=energyLevel eq '%1'&$skip=%2&$top=%3")
        .arg(energy)
        .arg(skip)
        .arg(top);
}

const QString kCount = QStringLiteral("GET spectra/mass.mse/$count?$filter=energyLevel eq 'Low'");
const QString kAlignment = QStringLiteral("POST spectra/mass.mse/convertbintoaligneddrifttime");

class UnifiMse : public unifitest::UnifiConversion {};

TEST_F(UnifiMse, PagesDriftTablesAndScansOfTwoEnergies)
{
    const Server server(
        dir.path(),
        withAccess({{"mse", QJsonObject{{"low", twoBinRun(120, 1, 2, 0.0)}, {"high", twoBinRun(30, 2, 1, 0.05)}}},
                    {"driftTimes", QJsonObject{{"offset", 1.0}, {"perBin", 0.5}, {"perMz", 0.001}}}}));
    const conversion::Run run = convert(server, {"-m", "MSE", "-v", "2", "-S", "60"});
    ASSERT_EQ(run.status, 0) << describe(run);

    EXPECT_EQ(server.requestLines(),
              (QStringList{kCount, page("Low", 0, 50), page("Low", 50, 50), page("Low", 100, 50), page("Low", 150, 50),
                           page("High", 0, 50), page("High", 50, 50), kAlignment, kAlignment}));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 9);
    for (const QJsonObject& request : requests)
        EXPECT_EQ(request["headers"].toObject()["Authorization"].toString(), "Bearer " + unifitest::kToken);
    // Both alignments ask for 1000 m/z values per drift bin, spread from the lowest to the highest m/z.
    const QStringList energies{"Low", "High"};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject body = QJsonDocument::fromJson(requests[7 + i]["body"].toString().toUtf8()).object();
        EXPECT_EQ(body["energyLevel"].toString(), energies[i]);
        const QJsonArray bins = body["bins"].toArray();
        const QJsonArray mzs = body["mzs"].toArray();
        ASSERT_EQ(bins.size(), 2000);
        ASSERT_EQ(mzs.size(), 2000);
        EXPECT_EQ(bins[999].toInt(), 0);
        EXPECT_EQ(bins[1000].toInt(), 1);
        EXPECT_NEAR(mzs[0].toDouble(), 400.0, 1e-4);
        EXPECT_NEAR(mzs[1000].toDouble(), 400.0, 1e-4);
        EXPECT_NEAR(mzs[500].toDouble(), 400.0 + 0.5 * (600.04 - 400.0), 1e-3);
    }

    EXPECT_EQ(rows("SELECT g.scan_group_index, t.type, count(s.id) FROM scan_groups g JOIN scan_group_types t ON "
                   "t.scan_group_id = g.id JOIN scans s ON s.scan_group_id = g.id GROUP BY g.id ORDER BY g.id"),
              (QStringList{"1|Low-Energy MS|240", "2|High-Energy MS|60"}));
    // Spectrum n of two scans gives ids 2n−1 and 2n with chunk indexes 1 and 2; the high energy's spectra
    // number on after the low energy's.
    EXPECT_EQ(rows("SELECT s.scan_index, s.scan_group_chunk_index, round(s.time, 2), s.polarity, s.mass_spec_pos "
                   "FROM scans s WHERE s.scan_index IN (1, 2, 3, 240, 241, 242, 300) ORDER BY s.scan_index"),
              (QStringList{"1|1|0.0|+|1", "2|2|0.0|+|1", "3|1|0.1|+|1", "240|2|11.9|+|1", "241|1|0.05|-|1",
                           "242|2|0.05|-|1", "300|2|2.95|-|1"}));
    // Each scan's profile peak is centroided into one point; its apex (100 or 80) is above -S 60.
    EXPECT_EQ(
        rows("SELECT s.scan_group_chunk_index, count(*), round(min(m.mz), 2), round(max(m.mz), 2) FROM ms_specdata "
             "m JOIN scans s ON s.id = m.scan_id GROUP BY s.scan_group_chunk_index"),
        (QStringList{"1|150|400.02|400.02", "2|150|600.02|600.02"}));
    EXPECT_EQ(rows("SELECT count(*) FROM ms_saturated_data"), QStringList{"300"});

    // Drift time = 1 + 0.5·bin + 0.001·m/z: per group one chunk per bin, from the lowest to the highest m/z.
    EXPECT_EQ(rows("SELECT g.scan_group_index, c.chunk_index, c.type, round(c.min, 4), round(c.max, 4) FROM "
                   "scan_group_chunks c JOIN scan_groups g ON g.id = c.scan_group_id ORDER BY c.id"),
              (QStringList{"1|1|IM|1.4|1.5998", "1|2|IM|1.9|2.0998", "2|1|IM|1.4|1.5998", "2|2|IM|1.9|2.0998"}));
    EXPECT_EQ(rows("SELECT scan_group_id, chunk_index, count(*), round(min(drift_time - 0.5 * (chunk_index - 1) - "
                   "0.001 * mz), 9), round(max(drift_time - 0.5 * (chunk_index - 1) - 0.001 * mz), 9) FROM "
                   "scan_group_chunk_mzs GROUP BY scan_group_id, chunk_index"),
              (QStringList{"1|1|1000|1.0|1.0", "1|2|1000|1.0|1.0", "2|1|1000|1.0|1.0", "2|2|1000|1.0|1.0"}));
    EXPECT_TRUE(run.logged("[INFO] total scans:120")) << describe(run);
    EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: 0 0")) << describe(run);
}

// Too many requests (HTTP 429, Qt's UnknownContentError 299) on the page at $skip=100: after a pause the
// page is asked again with a packet of 60, and every later page keeps that size.
TEST_F(UnifiMse, PageAnsweredTooManyRequestsIsAskedAgainWithALargerPacket)
{
    const Server server(
        dir.path(),
        withAccess({{"mse", QJsonObject{{"low", lowEnergyRun(120)}, {"high", twoBinRun(30, 2, 2, 0.05)}}},
                    {"faults", QJsonArray{QJsonObject{{"request", "mse-low"}, {"skip", 100}, {"status", 429}}}}}));
    const conversion::Run run = convert(server, {"-m", "MSE", "-v", "2"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(server.requestLines(),
              (QStringList{kCount, page("Low", 0, 50), page("Low", 50, 50), page("Low", 100, 50), page("Low", 100, 60),
                           page("Low", 160, 60), page("High", 0, 60), page("High", 60, 60), kAlignment}));
    EXPECT_TRUE(run.logged("[INFO] Packet size increased to 60 and retrying GET Query with Low scan read:100"))
        << describe(run);
    // Spectra of one scan take the spectrum's number as id; the high energy's two-scan spectra 121 … 150
    // take 2·(n − 1) + 1 and 2·(n − 1) + 2.
    EXPECT_EQ(
        rows("SELECT scan_group_id, count(*), min(scan_index), max(scan_index) FROM scans GROUP BY scan_group_id"),
        (QStringList{"1|120|1|120", "2|60|241|300"}));
}

// An empty first low page still leads to the high pages and the alignment; a server without ion-mobility
// data refuses the alignment (HTTP 400, Qt's 302), which is not an error.
TEST_F(UnifiMse, NoLowSpectraAndNoIonMobility)
{
    const Server server(dir.path(), withAccess({{"count", 0}, {"mse", QJsonObject{{"high", lowEnergyRun(3)}}}}));
    const conversion::Run run = convert(server, {"-m", "MSE", "-v", "2", "-f", "AUTO"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(server.requestLines(),
              (QStringList{kCount, page("Low", 0, 50), page("High", 0, 50), page("High", 50, 50), kAlignment}));
    EXPECT_TRUE(run.logged("[INFO] No Ion mobility data in sample results")) << describe(run);
    EXPECT_EQ(run.problems(), QStringList()) << describe(run);
    EXPECT_EQ(rows("SELECT t.type, count(s.id) FROM scan_group_types t LEFT JOIN scans s ON s.scan_group_id = "
                   "t.scan_group_id GROUP BY t.id ORDER BY t.id"),
              (QStringList{"Low-Energy MS|0", "High-Energy MS|3"}));
    EXPECT_EQ(rows("SELECT count(*) FROM scan_group_chunks"), QStringList{"0"});
}

// The stream's polarity values: 2 positive, 1 negative, 0 unknown (left unset).
TEST_F(UnifiMse, PolarityFollowsTheStream)
{
    const QJsonArray peak{scan({300.0, 300.01, 300.02}, {0, 100, 0})};
    const Server server(
        dir.path(),
        withAccess({{"mse", QJsonObject{{"low", QJsonArray{mseSpectrum(0.1, 1, 2, peak), mseSpectrum(0.2, 1, 1, peak),
                                                           mseSpectrum(0.3, 1, 0, peak)}}}}}));
    const conversion::Run run = convert(server, {"-m", "MSE"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(rows("SELECT scan_index, polarity, scan_group_chunk_index FROM scans ORDER BY scan_index"),
              (QStringList{"1|+|-1", "2|-|-1", "3||-1"}));
}

}  // namespace
