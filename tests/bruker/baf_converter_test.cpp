// Baf2SqlConverter itself: its progress signals, the acquisition header, the inputs released on every
// way out (array storage and cache connection), the messages of each failure with the scans made
// before it kept, and a reused reader that forgets the scans of its earlier acquisition.
#include "tdf_test_support.h"

#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/scan.h"
#include "platform/baf2sql/baf_store_writer.h"
#include "readers/bruker/baf2sql_converter.h"
#include "support/qt_printers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <functional>

namespace {

using tdftest::openDescriptorsOf;
using testsupport::execSql;

// One spectrum of a test acquisition: MS level as the cache counts it (0 for MS), its precursor steps
// and its line arrays.
struct Spectrum {
    int msLevel = 0;
    std::vector<double> steps;
    std::vector<double> mz = {100.0};
    std::vector<double> intensity = {1.0};
};

// An MS/MS spectrum with these precursor steps.
Spectrum msms(std::vector<double> steps)
{
    Spectrum spectrum;
    spectrum.msLevel = 1;
    spectrum.steps = std::move(steps);
    return spectrum;
}

void writeAcquisition(const QString& directory, const std::vector<Spectrum>& spectra)
{
    QDir().mkpath(directory);
    baf2sql::StoreWriter writer(directory.toStdString());
    int64_t id = 0;
    for (const Spectrum& s : spectra) {
        baf2sql::CacheSpectrum row;
        row.id = ++id;
        row.rt = 30.0 * double(id);
        baf2sql::AcquisitionKey key;
        key.msLevel = s.msLevel;
        row.acquisitionKey = writer.acquisitionKeyId(key);
        row.lineMzId = writer.addArray(s.mz.data(), s.mz.size());
        row.lineIntensityId = writer.addArray(s.intensity.data(), s.intensity.size());
        writer.addSpectrum(row);
        for (std::size_t i = 0; i < s.steps.size(); ++i)
            writer.addStep(row.id, int(i) + 1, s.steps[i]);
    }
    writer.finish();
}

std::vector<const nolda::ScanBase*> topLevelScans(const nolda::Acquisition& acquisition)
{
    std::vector<const nolda::ScanBase*> scans;
    for (const nolda::ScanGroup& group : acquisition.scanGroups())
        for (const auto& scan : group.scans())
            scans.push_back(scan.get());
    return scans;
}

bool cacheConnectionsLeft()
{
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name.startsWith("baf2sql"))
            return true;
    return false;
}

class BafReader : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("run.d");
    }

    // Both files of the acquisition are closed again.
    void expectInputsReleased() const
    {
        EXPECT_EQ(openDescriptorsOf(path + "/analysis.baf"), 0);
        EXPECT_EQ(openDescriptorsOf(path + "/analysis.sqlite"), 0);
        EXPECT_FALSE(cacheConnectionsLeft());
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(BafReader, AnnouncesEverySpectrumAndFillsTheHeader)
{
    writeAcquisition(path, {{}, msms({100.0}), {}});
    nolda::Acquisition acquisition;
    orvo::Baf2SqlConverter reader;
    reader.setUvMsRatio(7);
    QSignalSpy started(&reader, &orvo::Baf2SqlConverter::convertStarted);
    QSignalSpy advanced(&reader, &orvo::Baf2SqlConverter::convertAdvanced);
    QSignalSpy finished(&reader, &orvo::Baf2SqlConverter::convertFinished);

    testsupport::LogCapture log;
    ASSERT_TRUE(reader.convert(path, acquisition, true, nolda::Solution::Sample, nolda::Mode::DDS, 12.5))
        << log.texts().join("\n").toStdString();
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0].toString(), "converting: " + path);
    EXPECT_EQ(started[0][1].toUInt(), 3u);
    ASSERT_EQ(advanced.size(), 3);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(advanced[n][0].toUInt(), unsigned(n + 1));
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(reader.uvMsRatio(), 7);

    EXPECT_EQ(acquisition.name(), path);
    EXPECT_EQ(acquisition.solution(), nolda::Solution::Sample);
    EXPECT_EQ(acquisition.mode(), nolda::Mode::DDS);
    EXPECT_EQ(acquisition.device(), nolda::Device::BrukerQTof);
    EXPECT_EQ(acquisition.incubationTime(), 12.5);
    ASSERT_EQ(acquisition.scanGroups().size(), 1u);
    EXPECT_EQ(acquisition.scanGroups().front().type(), nolda::ScanGroupType::DDS);
    EXPECT_EQ(topLevelScans(acquisition).size(), 2u);  // the MS/MS scan hangs below the first
    expectInputsReleased();
}

struct FailureCase {
    const char* name;
    std::function<void(const QString& path)> spoil;
    QStringList errors;
    QStringList infos;
    std::size_t scansKept;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class BafReaderFailures : public BafReader, public testing::WithParamInterface<FailureCase> {};

TEST_P(BafReaderFailures, LogTheReasonKeepEarlierScansAndReleaseTheInputs)
{
    const FailureCase& c = GetParam();
    // Spectrum 3 is an MS/MS scan without a step, which no conversion gets past.
    writeAcquisition(path, {{}, {}, msms({}), {}});
    c.spoil(path);
    nolda::Acquisition acquisition;
    orvo::Baf2SqlConverter reader;
    QSignalSpy finished(&reader, &orvo::Baf2SqlConverter::convertFinished);
    testsupport::LogCapture log;
    EXPECT_FALSE(reader.convert(path, acquisition, false, 0, nolda::Mode::DDS, 0.0));
    QStringList errors;
    for (const QString& error : c.errors)
        errors << QString(error).replace("%1", path);
    EXPECT_EQ(log.errors(), errors);
    EXPECT_EQ(log.infos(), c.infos);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(topLevelScans(acquisition).size(), c.scansKept);
    expectInputsReleased();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, BafReaderFailures,
    testing::Values(
        FailureCase{"cache name unavailable",
                    [](const QString& p) { QFile::remove(p + "/analysis.sqlite"); },
                    {"Baf2SqlError:the BAF array store '%1/analysis.baf' has no SQLite cache: '%1/analysis.sqlite' "
                     "is missing (ventrel-fixture baf writes both files; see docs/internals/baf-store.md)"},
                    {},
                    0},
        FailureCase{"header",
                    [](const QString& p) { execSql(p + "/analysis.sqlite", "ALTER TABLE Spectra RENAME TO S"); },
                    {"Unable to count spectra", "Unable to convert header"},
                    {"Error executing query: no such table: Spectra Unable to execute statement",
                     "Query text: SELECT COUNT(*) FROM Spectra"},
                    0},
        FailureCase{"array of the second spectrum",
                    [](const QString& p) { execSql(p + "/analysis.baf", "DELETE FROM arrays WHERE id = 4"); },
                    {"Baf2SqlError:BAF array store '%1/analysis.baf': no array with id 4"},
                    {},
                    1},
        FailureCase{"MS/MS scan without steps",
                    [](const QString&) {},
                    {"ABORT(Inconsistent position and collision list: 2 0)"},
                    {},
                    2}),
    [](const testing::TestParamInfo<FailureCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(BafReader, ACacheThatBreaksWhileItIsReadFailsInsteadOfEndingEarly)
{
    writeAcquisition(path, std::vector<Spectrum>(3000));
    // Spectra becomes a view whose Rt of spectrum 2000 onwards raises an error when it is read ("integer
    // overflow"): the spectra still count, but the walk over them breaks at the 2000th row. (A cache
    // damaged on disk does not do this reliably: SQLite may hand out rows of a damaged page as garbage.)
    execSql(path + "/analysis.sqlite",
            "ALTER TABLE Spectra RENAME TO SpectrumRows; "
            "CREATE VIEW Spectra AS SELECT Id, CASE WHEN Id < 2000 THEN Rt ELSE abs(-9223372036854775807 - 1) END "
            "AS Rt, AcquisitionKey, ProfileMzId, ProfileIntensityId, LineMzId, LineIntensityId FROM SpectrumRows");

    nolda::Acquisition acquisition;
    orvo::Baf2SqlConverter reader;
    testsupport::LogCapture log;
    EXPECT_FALSE(reader.convert(path, acquisition, false, 0, nolda::Mode::DDS, 0.0));
    EXPECT_EQ(log.errors(), QStringList{"unable to select spectra data"});
    EXPECT_EQ(log.infos().value(1), "Query text: SELECT Id, Rt FROM Spectra ORDER BY Id");
    EXPECT_EQ(topLevelScans(acquisition).size(), 1999u);
    expectInputsReleased();
}

TEST_F(BafReader, AReusedReaderForgetsTheScansOfItsEarlierAcquisition)
{
    writeAcquisition(path, {{}, {}});
    const QString second = dir.filePath("second.d");
    // Starts with an MS/MS scan: with no MS scan of its own acquisition before it, it is an orphan.
    writeAcquisition(second, {msms({100.0}), {}});
    orvo::Baf2SqlConverter reader;
    nolda::Acquisition first;
    ASSERT_TRUE(reader.convert(path, first, false, 0, nolda::Mode::MSE, 0.0));
    nolda::Acquisition next;
    ASSERT_TRUE(reader.convert(second, next, false, 0, nolda::Mode::DDS, 0.0));
    const std::vector<const nolda::ScanBase*> scans = topLevelScans(next);
    ASSERT_EQ(scans.size(), 2u);
    EXPECT_EQ(scans[0]->id(), 1);
    EXPECT_EQ(scans[0]->massSpecPos(), 2);
    EXPECT_EQ(scans[0]->parent(), nullptr);
    EXPECT_EQ(next.scanGroups().size(), 1u);
    EXPECT_EQ(next.scanGroups().front().type(), nolda::ScanGroupType::DDS);
}

}  // namespace
