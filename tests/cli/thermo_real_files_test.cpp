// Real Thermo raw files through the built program, read back from the document and held to the vendor's
// own reading of them (tests/data/thermo): one scan per MS scan of the file, MS/MS scans under their
// parent, the vendor's points with and without -p; the inquiry of a real file; and damaged files, which
// end with the decoder's message and status 1 without leaving a document behind.
#include "conversion_support.h"
#include "vemo/finnigan_reference.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <map>

namespace {

using conversion::describe;
using testsupport::ThermoReferenceScan;

struct RealConversion {
    const char* file;
    bool profile;  // -p
    const char* device;
};

const RealConversion realConversions[] = {
    {"small", false, "Thermo Ion-Trap"},
    {"small", true, "Thermo Ion-Trap"},
    {"small2", false, "Thermo Orbitrap"},
    {"small2", true, "Thermo Orbitrap"},
};

QString rawFile(const char* name)
{
    return testsupport::thermoData(QString(name) + ".RAW");
}

// The scan the reader hangs an MS/MS scan under: the most recent MS1 scan before it.
int parentOf(const std::vector<ThermoReferenceScan>& scans, size_t position)
{
    for (size_t i = position; i-- > 0;)
        if (scans[i].msOrder == 1)
            return scans[i].number;
    return 0;
}

// "scan index|MS level|polarity|parent's scan index|time|precursor m/z|energy|activation", as written.
QString expectedScanRow(const std::vector<ThermoReferenceScan>& scans, size_t position)
{
    const ThermoReferenceScan& scan = scans[position];
    QString row = QString("%1|%2|+|%3|%4|")
                      .arg(scan.number)
                      .arg(scan.msOrder)
                      .arg(scan.msOrder > 1 ? parentOf(scans, position) : 0)
                      .arg(scan.retentionTime, 0, 'f', 6);
    if (scan.msOrder > 1)
        row += QString("%1|%2|CID").arg(scan.precursorMz, 0, 'f', 6).arg(scan.collisionEnergy, 0, 'f', 1);
    else
        row += "||";
    return row;
}

class ThermoRealFile : public testing::TestWithParam<RealConversion> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString document() const { return dir.filePath("out.db"); }

    // The document's points, scan index → (m/z, signal) in m/z order.
    std::map<int, std::vector<std::pair<double, double>>> documentPoints() const
    {
        std::map<int, std::vector<std::pair<double, double>>> points;
        for (const QString& row :
             testsupport::queryRows(document(),
                                    "SELECT s.scan_index, d.mz, d.signal FROM ms_specdata d JOIN scans s "
                                    "ON s.id = d.scan_id ORDER BY s.scan_index, d.mz")) {
            const QStringList f = row.split('|');
            points[f[0].toInt()].emplace_back(f[1].toDouble(), f[2].toDouble());
        }
        return points;
    }

    QTemporaryDir dir;
};

TEST_P(ThermoRealFile, ConvertsEveryScanUnderItsParentWithTheVendorsPoints)
{
    const RealConversion& c = GetParam();
    const std::vector<ThermoReferenceScan>& scans = testsupport::thermoReference(c.file).scans;
    QStringList args{"-m", "DDS"};
    if (c.profile)
        args << "-p";
    const conversion::Run run = conversion::ventrel(args + QStringList{rawFile(c.file), "out.db"}, dir.path());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(run.problems(), QStringList()) << describe(run);
    EXPECT_EQ(testsupport::queryRows(document(), "SELECT mode, device FROM acquisitions"),
              QStringList{QString("DDS|") + c.device});

    QStringList expectedScans;
    for (size_t i = 0; i < scans.size(); ++i)
        expectedScans << expectedScanRow(scans, i);
    EXPECT_EQ(testsupport::queryRows(
                  document(),
                  "SELECT s.scan_index, s.mass_spec_pos, s.polarity, IFNULL(p.scan_index, 0), printf('%.6f', s.time), "
                  "CASE WHEN m.scan_id IS NULL THEN '' ELSE printf('%.6f', m.precursor_mz) END, "
                  "IFNULL(m.collision_energy, ''), IFNULL(m.activation, '') FROM scans s LEFT JOIN msms_scandata m "
                  "ON m.scan_id = s.id LEFT JOIN scans p ON p.id = m.parent_scan_id ORDER BY s.scan_index"),
              expectedScans);

    const auto points = documentPoints();
    for (const ThermoReferenceScan& scan : scans) {
        const std::string what = std::string(c.file) + " scan " + std::to_string(scan.number);
        const auto found = points.find(scan.number);
        ASSERT_NE(found, points.end()) << what << " has no points";
        const auto& written = found->second;
        // Without -p, FT scans give their label peaks and ion-trap profile scans are centroided by ventrel
        // (its centroiding has tests of its own); with -p every scan gives the points the vendor hands out.
        if (!c.profile && !scan.centroid && scan.labelPeaks.empty())
            continue;
        const auto& expected = !c.profile && !scan.centroid ? scan.labelPeaks : scan.points;
        std::vector<double> mz, signal;
        for (const auto& [pointMz, pointSignal] : written) {
            mz.push_back(pointMz);
            signal.push_back(pointSignal);
        }
        testsupport::expectReferencePoints(written.size(), mz.data(), signal.data(), expected, what);
    }
}

INSTANTIATE_TEST_SUITE_P(ThermoFiles, ThermoRealFile, testing::ValuesIn(realConversions),
                         [](const testing::TestParamInfo<RealConversion>& info) {
                             return std::string(info.param.file) + (info.param.profile ? "Profile" : "Centroided");
                         });

TEST(ThermoRealInquiry, ReportsTheDeviceOfTheInstrument)
{
    for (const auto& [file, device] : {std::pair{"small", "Thermo Ion-Trap"}, std::pair{"small2", "Thermo Orbitrap"}}) {
        const conversion::Run run = conversion::ventrel({"-v", "2", rawFile(file)});
        EXPECT_EQ(run.status, 0) << describe(run);
        EXPECT_TRUE(run.logged(QString("[INFO] Acquisition device:") + device)) << describe(run);
    }
}

TEST(ThermoRealUV, ARealFileWithoutUVSaysSo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const conversion::Run run = conversion::ventrel({"-v", "2", "-m", "DDS", rawFile("small"), "out.db"}, dir.path(),
                                                    {"VENTREL_OPTION_CONVERT_UV=1"});
    EXPECT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.logged("[INFO] No UV scans in the Thermo raw file: no UV data converted")) << describe(run);
    EXPECT_EQ(testsupport::queryValue(dir.filePath("out.db"), "SELECT count(*) FROM uv_scans"), "0");
}

// A damaged copy of small2.RAW: cut, or with one 32-bit word replaced.
struct DamagedRun {
    const char* name;
    int cutAt;  // bytes kept, or -1
    int patchAt;
    uint32_t patch;
    const char* message;  // after "[ERROR] vemo exception: Thermo raw file '<path>' "
};

const DamagedRun damagedRuns[] = {
    {"CutInTheScanIndex", 2290000, -1, 0,
     "(format version 66): the file is truncated or damaged: the scan index (8360 bytes at offset 2289170) lies "
     "beyond its end (2290000 bytes)"},
    {"UnknownVersion", -1, 0x24, 67,
     "(format version 67): this format version is not understood (known versions: 57, 60, 62, 63, 64, 66)"},
    {"CorruptPacket", -1, 33710 + 12, 0x20000,
     "(format version 66): cannot understand the data packet of scan 1 at offset 33710: its layout flags 0x20000 "
     "are not understood"},
};

class ThermoDamagedRun : public testing::TestWithParam<DamagedRun> {};

TEST_P(ThermoDamagedRun, EndsWithTheDecodersMessageAndStatus1)
{
    const DamagedRun& damage = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile original(rawFile("small2"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    if (damage.cutAt >= 0)
        bytes.truncate(damage.cutAt);
    if (damage.patchAt >= 0)
        std::memcpy(bytes.data() + damage.patchAt, &damage.patch, sizeof damage.patch);
    const QString path = dir.filePath("run.RAW");
    QFile copy(path);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
    copy.close();

    const conversion::Run run = conversion::ventrel({"-m", "DDS", "run.RAW", "out.db"}, dir.path());
    EXPECT_EQ(run.status, 1) << describe(run);
    EXPECT_EQ(run.problems(),
              (QStringList{QString("[ERROR] vemo exception: Thermo raw file 'run.RAW' ") + damage.message,
                           "[ERROR] Error during input file conversion",
                           "[ERROR] Error during XCalibur Raw file conversion"}));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.db")));
}

INSTANTIATE_TEST_SUITE_P(ThermoFiles, ThermoDamagedRun, testing::ValuesIn(damagedRuns),
                         [](const testing::TestParamInfo<DamagedRun>& info) { return std::string(info.param.name); });

}  // namespace
