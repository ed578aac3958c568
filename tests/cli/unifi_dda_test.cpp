// DDA sample results from the stand-in UNIFI server, and spectra stream files read without a server
// (sample result id "file"): MS/MS scans below their parent with the precursor found around the set
// mass, and the refusals when a spectrum cannot be placed.
#include "unifi_conversion_support.h"

namespace {

using conversion::describe;
using unifitest::ddaSpectrum;
using unifitest::scan;
using unifitest::Server;

// Two MS1 spectra, each followed by MS2 spectra. The first MS2's set mass 500.9 finds 500.85 (its
// whole-number part, 500, would find 500.3 instead); 900.0 finds no peak within 0.4.
QJsonArray ddaRun()
{
    const QJsonArray survey{scan({500.3, 500.85, 700.0}, {100, 200, 300})};
    const QJsonArray fragments{scan({150.0, 250.0}, {10, 20})};
    return QJsonArray{ddaSpectrum(1.0, 0.0, 1, survey), ddaSpectrum(1.1, 500.9, 2, fragments),
                      ddaSpectrum(2.0, 0.0, 1, survey), ddaSpectrum(2.1, 700.2, 2, fragments),
                      ddaSpectrum(2.2, 900.0, 2, fragments)};
}

const QString kParentsAndPrecursors = QStringLiteral(
    "SELECT s.scan_index, s.mass_spec_pos, round(s.time, 2), p.scan_index, round(m.precursor_mz, 2) FROM scans s "
    "LEFT JOIN msms_scandata m ON m.scan_id = s.id LEFT JOIN scans p ON p.id = m.parent_scan_id ORDER BY s.scan_index");
const QStringList kExpectedParentsAndPrecursors{"1|1|1.0|NULL|NULL", "2|2|1.1|1|500.85", "3|1|2.0|NULL|NULL",
                                                "4|2|2.1|3|700.0", "5|2|2.2|3|0.0"};

class UnifiDda : public unifitest::UnifiConversion {
protected:
    // The spectra of ddaRun() written as the stream file `name` of the test folder; returns its path.
    QString writeDdaStream(const QString& name) const
    {
        const QString spectraPath = dir.filePath("spectra.json");
        testsupport::writeTextFile(spectraPath, QString::fromUtf8(QJsonDocument(ddaRun()).toJson()));
        const QString streamPath = dir.filePath(name);
        const testsupport::ProcessResult written = testsupport::runProgram(
            testsupport::toolPath("ventrel-unifi-server"), {"--stream", spectraPath, streamPath});
        EXPECT_EQ(written.status, 0) << written.err.toStdString();
        return streamPath;
    }
};

TEST_F(UnifiDda, MsMsScansHangBelowTheLatestSurveyScan)
{
    const Server server(dir.path(), withAccess({{"dda", ddaRun()}}));
    const conversion::Run run = convert(server, {"-m", "DDS", "-v", "2"});
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(server.requestLines(), (QStringList{"GET spectra/mass.dda/$count", "GET spectra/mass.dda?$skip=0&$top=50",
                                                  "GET spectra/mass.dda?$skip=50&$top=50"}));
    EXPECT_EQ(rows(kParentsAndPrecursors), kExpectedParentsAndPrecursors);
    EXPECT_EQ(rows("SELECT t.type, count(*) FROM scan_group_types t JOIN scans s ON s.scan_group_id = t.scan_group_id "
                   "GROUP BY t.id"),
              QStringList{"DDS|5"});
    // DDA spectra are stored as read (no centroiding), with no polarity.
    EXPECT_EQ(rows("SELECT count(*), count(DISTINCT polarity), max(polarity) FROM scans"), QStringList{"5|1|"});
    EXPECT_EQ(rows("SELECT count(*) FROM ms_specdata m JOIN scans s ON s.id = m.scan_id WHERE s.scan_index = 1"),
              QStringList{"3"});
}

TEST_F(UnifiDda, SpectraThatCannotBePlacedEndTheConversion)
{
    const QJsonArray survey{scan({500.0}, {100})};
    const struct {
        const char* name;
        QJsonArray spectra;
        QString message;
    } cases[] = {
        {"MS2 before any MS1", QJsonArray{ddaSpectrum(1.0, 500.0, 2, survey)},
         "[CRITICAL] ABORT(No parent scan available)"},
        {"MS2 at the time of its MS1", QJsonArray{ddaSpectrum(1.0, 0, 1, survey), ddaSpectrum(1.0, 500.0, 2, survey)},
         "[CRITICAL] ABORT(No parent scan available)"},
        {"unknown MS type", QJsonArray{ddaSpectrum(1.0, 0, 1, survey), ddaSpectrum(1.5, 500.0, 0, survey)},
         "[CRITICAL] ABORT(Unexpected Mass Spectrometer position)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(output);
        const Server server(dir.path(), withAccess({{"dda", c.spectra}}));
        const conversion::Run run = convert(server, {"-m", "DDS"});
        EXPECT_EQ(run.status, 2) << describe(run);
        EXPECT_EQ(run.problems(), QStringList{c.message}) << describe(run);
        EXPECT_FALSE(QFile::exists(output));
    }
}

// File mode reads a stored stream; no request reaches any server.
TEST_F(UnifiDda, FileModeReadsALocalStreamWithoutAnyRequest)
{
    const QString streamPath = writeDdaStream("sample.bin");

    const Server server(dir.path(), withAccess({{"dda", ddaRun()}}));
    const conversion::Run run = conversion::ventrel(
        {"-m", "DDS", "-U", "url:" + server.baseUrl() + "|id:file", streamPath, output}, dir.path(), environment());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_EQ(rows(kParentsAndPrecursors), kExpectedParentsAndPrecursors);
    EXPECT_EQ(rows("SELECT name FROM acquisitions"), QStringList{streamPath});
    EXPECT_TRUE(server.requests().isEmpty());
}

// A fixed threshold drops the points at or below it from the survey scans; MS/MS scans keep theirs.
TEST_F(UnifiDda, FixedThresholdFiltersTheSurveyScans)
{
    const QString streamPath = writeDdaStream("sample.bin");
    const conversion::Run run = conversion::ventrel(
        {"-m", "DDS", "-v", "2", "-f", "150", "-U", "id:file", streamPath, output}, dir.path(), environment());
    ASSERT_EQ(run.status, 0) << describe(run);
    EXPECT_TRUE(run.logged("[INFO] Signal filter threshold set to: 150")) << describe(run);
    EXPECT_EQ(rows("SELECT s.scan_index, group_concat(m.signal, ' ') FROM scans s JOIN ms_specdata m ON "
                   "m.scan_id = s.id GROUP BY s.id ORDER BY s.scan_index"),
              (QStringList{"1|200.0 300.0", "2|10.0 20.0", "3|200.0 300.0", "4|10.0 20.0", "5|10.0 20.0"}));
}

TEST_F(UnifiDda, FileModeRefusesAMissingFileAndWarnsOfADamagedOne)
{
    const conversion::Run missing =
        conversion::ventrel({"-m", "DDS", "-U", "id:file", "absent.bin", output}, dir.path(), environment());
    EXPECT_EQ(missing.status, 1) << describe(missing);
    EXPECT_EQ(missing.problems(),
              (QStringList{"[ERROR] Unable to open spectra file 'absent.bin': No such file or directory",
                           "[ERROR] Error during input file conversion",
                           "[ERROR] Error during Unifi sample result conversion"}));

    // A stream cut inside its second record keeps the first spectrum.
    const QString streamPath = writeDdaStream("cut.bin");
    QFile stream(streamPath);
    ASSERT_TRUE(stream.open(QIODevice::ReadWrite));
    const int firstRecord = 1 + int(uint8_t(stream.read(1)[0]));  // a one-byte length
    ASSERT_TRUE(stream.resize(firstRecord + 5));
    stream.close();
    const conversion::Run cut =
        conversion::ventrel({"-m", "DDS", "-U", "id:file", streamPath, output}, dir.path(), environment());
    EXPECT_EQ(cut.status, 0) << describe(cut);
    EXPECT_EQ(cut.problems(), QStringList{QStringLiteral("[WARNING] The spectra stream '%1' is damaged at byte %2; the "
                                                         "spectra after it are left out")
                                              .arg(streamPath)
                                              .arg(firstRecord)});
    EXPECT_EQ(rows("SELECT scan_index, mass_spec_pos FROM scans"), QStringList{"1|1"});

    // A file without a single spectrum (empty, or damaged from its first byte) is refused, not stored as
    // an empty document.
    for (const QByteArray& content : {QByteArray(), QByteArray("not a stream")}) {
        const QString nothing = dir.filePath("nothing.bin");
        QFile file(nothing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        const conversion::Run run =
            conversion::ventrel({"-m", "DDS", "-U", "id:file", nothing, output + ".empty"}, dir.path(), environment());
        EXPECT_EQ(run.status, 1) << describe(run);
        EXPECT_TRUE(run.problems().contains(
            QStringLiteral("[ERROR] No spectrum in spectra file '%1': it is empty or not a spectra stream")
                .arg(nothing)))
            << describe(run);
    }
}

}  // namespace
