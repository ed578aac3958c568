// CSV spectra reader: the field splitter, the keywords and sections, the synthetic eight-scan DDS
// layout, the warnings that skip a line and the failures that stop the conversion.
#include "readers/text/csv_converter.h"
#include "readers/text/csv_line_splitter.h"

#include "diag/exceptions.h"
#include "model/acquisition.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "processing/centroiding.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace {

using testsupport::LogCapture;
using testsupport::LogEntry;
using testsupport::testDataDir;
using texttest::Points;
using texttest::pointsOf;

struct Conversion {
    bool ok = false;
    nolda::Acquisition acquisition;
    std::vector<LogEntry> log;
};

// Runs one conversion with a fresh converter and fixed solution, device and incubation time 12.5,
// so the tests can check that these are copied into the acquisition. The mode defaults to DDS,
// which is the only mode the converter accepts. Log entries are copied out only after convert
// returns.
Conversion convertFile(const QString& path, int32_t mode = nolda::Mode::DDS)
{
    Conversion result;
    // The capture is created before the converter, so every message logged during the conversion
    // is collected.
    LogCapture capture;
    orvo::CSVConverter converter;
    // The spy counts every advance signal emitted while converting, and the check below expects
    // none.
    QSignalSpy advance(&converter, &orvo::CSVConverter::advance);
    result.ok =
        converter.convert(path, result.acquisition, nolda::Solution::Sample, nolda::Device::ThermoOrbitrap, mode, 12.5);
    EXPECT_EQ(advance.count(), 0) << "the CSV reader reports no progress";
    result.log = capture.entries;
    return result;
}

QString fixture(const QString& name)
{
    return testDataDir() + "/csv/" + name;
}

// Multiplies each signal by factor and keeps each m/z, so every scan can be compared with the
// spectrum of scan 2. For example, factor 10 turns (300.15, 900) into (300.15, 9000).
Points scaled(const Points& points, float factor)
{
    Points result;
    for (const auto& [mz, signal] : points)
        result.emplace_back(mz, signal * factor);
    return result;
}

// The eight scans of the synthetic layout, checked for their shape; gives the MS spectrum of scan 2
// and the MS/MS scan.
struct Layout {
    // The centroided MS spectrum of scan id 2. It is empty when the layout checks stop early.
    Points ms;
    // Stays null whenever the layout is broken, so callers assert it is not null before using it.
    const nolda::MSMSScan* msms = nullptr;
};

// Checks the single DDS group and its seven top-level scans. It returns early with a partly filled
// layout when the group count or the scan count is wrong, so the indexing below always stays in
// range.
Layout checkLayout(const nolda::Acquisition& acquisition)
{
    Layout layout;
    EXPECT_EQ(acquisition.scanGroups().size(), 1u);
    if (acquisition.scanGroups().size() != 1)
        return layout;
    const nolda::ScanGroup& group = acquisition.scanGroups().front();
    EXPECT_EQ(group.id(), 0);
    EXPECT_EQ(group.type(), nolda::ScanGroupType::DDS);
    EXPECT_EQ(group.energy(), 0.0);
    EXPECT_TRUE(group.chunks().empty());

    // Id 5 is missing here because scan 5 is the MS/MS child of scan 4 and is not a top-level scan
    // of the group.
    const std::vector<int32_t> ids{1, 2, 3, 4, 6, 7, 8};
    const std::vector<double> times{0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    // Scans 1 and 8 are empty, scan 2 is the reference at 1, and the others rise to 50 at scan 4
    // and fall back symmetrically. Each is an exact multiple of the scan 2 spectrum.
    const std::vector<float> factors{0.0f, 1.0f, 10.0f, 50.0f, 10.0f, 1.0f, 0.0f};
    EXPECT_EQ(group.scans().size(), ids.size());
    if (group.scans().size() != ids.size())
        return layout;
    // Index 1 is scan id 2, the reference that every factor is applied to.
    layout.ms = pointsOf(group.scans()[1]->spectrum());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const nolda::ScanBase& scan = *group.scans()[i];
        SCOPED_TRACE("scan " + std::to_string(ids[i]));
        EXPECT_NE(dynamic_cast<const nolda::MSScan*>(&scan), nullptr);
        EXPECT_EQ(scan.id(), ids[i]);
        EXPECT_EQ(scan.startTime(), times[i]);
        EXPECT_EQ(scan.massSpecPos(), 1);
        EXPECT_EQ(scan.chunkIndex(), -1);
        // Comparing floats with == is exact here because the factors are literal constants.
        if (factors[i] == 0.0f)
            EXPECT_TRUE(scan.spectrum().isEmpty());
        else
            EXPECT_EQ(pointsOf(scan.spectrum()), scaled(layout.ms, factors[i]));
        // Only the apex scan, id 4, carries a child.
        EXPECT_EQ(scan.children().size(), ids[i] == 4 ? 1u : 0u);
    }

    // Index 3 holds scan id 4, the apex with factor 50.
    const nolda::ScanBase& apex = *group.scans()[3];
    if (apex.children().size() != 1)
        return layout;
    layout.msms = apex.children().front().get();
    EXPECT_EQ(layout.msms->parent(), &apex);
    EXPECT_EQ(layout.msms->id(), 5);
    // The MS/MS scan starts 0.1 after its parent, which starts at 3.0.
    EXPECT_EQ(layout.msms->startTime(), 3.1);
    EXPECT_EQ(layout.msms->massSpecPos(), 2);
    EXPECT_EQ(layout.msms->collisionEnergy(), 0.0);
    EXPECT_EQ(layout.msms->precursorWidthMin(), 0.0);
    EXPECT_EQ(layout.msms->precursorWidthMax(), 0.0);
    EXPECT_TRUE(layout.msms->children().empty());
    return layout;
}

// The profile points of the fixture's sections, read independently of the reader.
nolda::Spectrum profileSection(const QString& path, const QString& section)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    nolda::Spectrum spectrum;
    // Starts in "MSMS" because points that come before any keyword belong to the MS/MS section, as
    // DataWithoutKeywordsIsMsmsProfile checks.
    QString current = "MSMS";
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line == "MS" || line == "MSMS")
            current = line;
        const QStringList fields = line.split(',');
        bool mzOk = false;
        const double mz = fields[0].toDouble(&mzOk);
        if (mzOk && fields.size() == 2 && current == section)
            spectrum.append(mz, fields[1].toFloat());
    }
    return spectrum;
}

Points centroidsOf(const nolda::Spectrum& profile)
{
    nolda::SpectrumMap map;
    // Runs the same centroiding routine with fixed arguments. An exact match against the reader's
    // output then shows that the reader centroids the raw section points unchanged.
    orvo::centroid(profile, map, true, false, 20.0);
    nolda::Spectrum spectrum;
    spectrum.assign(map);
    return pointsOf(spectrum);
}

TEST(CsvLineSplitter, QuotedFieldStateMachine)
{
    // Each case traces a rule. Blanks outside quotes are kept. A doubled quote inside quotes gives
    // one quote. Text after a closing quote is dropped up to the next comma, as in "400.75"x. A
    // quote in mid-field keeps the earlier characters, so x"y,z"w gives xy,z. An unclosed quote
    // runs to the end of the line. An empty line or a trailing comma gives an empty field.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"", {""}},
        {",", {"", ""}},
        {"100.5,20", {"100.5", "20"}},
        {" 100.5 , 20 ", {" 100.5 ", " 20 "}},
        {"\"1,5\",2", {"1,5", "2"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"\"\"\"", {"\""}},
        {"\"a\"\",b\"", {"a\",b"}},
        {"\"400.75\"x,8", {"400.75", "8"}},
        {"x\"y,z\"w,v", {"xy,z", "v"}},
        {"\"MS\"", {"MS"}},
        {"\"open,never closed", {"open,never closed"}},
        {"a,,b,", {"a", "", "b", ""}},
    };
    // One splitter is reused for every case, so each split must drop the fields of the line
    // before.
    orvo::CsvLineSplitter splitter;
    for (const auto& [line, expected] : cases) {
        splitter.split(line);
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < splitter.fieldCount(); ++i)
            fields.push_back(splitter.field(i));
        EXPECT_EQ(fields, expected) << "line: " << line;
    }
}

TEST(CsvConverter, ProfileFileGivesTheEightScanDdsLayout)
{
    const QString path = fixture("profile_spectra.csv");
    const Conversion result = convertFile(path);
    ASSERT_TRUE(result.ok);
    // A well-formed profile file logs no warning at all.
    EXPECT_TRUE(result.log.empty());
    // The acquisition is named after the path it was read from.
    EXPECT_EQ(result.acquisition.name(), path);
    EXPECT_EQ(result.acquisition.solution(), nolda::Solution::Sample);
    EXPECT_EQ(result.acquisition.device(), nolda::Device::ThermoOrbitrap);
    EXPECT_EQ(result.acquisition.mode(), nolda::Mode::DDS);
    EXPECT_EQ(result.acquisition.incubationTime(), 12.5);

    const Layout layout = checkLayout(result.acquisition);
    ASSERT_NE(layout.msms, nullptr);
    // The precursor comes from the file's PRECURSOR MZ keyword line.
    EXPECT_EQ(layout.msms->precursorMZ(), 445.12);

    // One centroid per profile peak, at its centre, with the smoothed apex height (below the raw
    // apex of 1000 and 400); exactly what centroiding gives for the points of each section.
    ASSERT_EQ(layout.ms.size(), 2u) << testing::PrintToString(layout.ms);
    EXPECT_NEAR(layout.ms[0].first, 300.15, 1e-4);
    EXPECT_NEAR(layout.ms[1].first, 450.25, 1e-4);
    EXPECT_LT(layout.ms[0].second, 1000.0f);
    EXPECT_GT(layout.ms[0].second, 800.0f);
    EXPECT_LT(layout.ms[1].second, 400.0f);
    // The MS centroids equal an independent centroiding of the raw MS section, and the MS/MS ones
    // below do the same for MSMS.
    EXPECT_EQ(layout.ms, centroidsOf(profileSection(path, "MS")));

    const Points msms = pointsOf(layout.msms->spectrum());
    ASSERT_EQ(msms.size(), 2u) << testing::PrintToString(msms);
    EXPECT_NEAR(msms[0].first, 150.10, 1e-4);
    EXPECT_NEAR(msms[1].first, 260.10, 1e-4);
    EXPECT_EQ(msms, centroidsOf(profileSection(path, "MSMS")));
}

// A file with no keyword reads its points as MS/MS profile data. The MS scans stay empty and the
// precursor stays 0.
TEST(CsvConverter, DataWithoutKeywordsIsMsmsProfile)
{
    const Conversion result = convertFile(fixture("no_keywords.csv"));
    ASSERT_TRUE(result.ok);
    const Layout layout = checkLayout(result.acquisition);
    EXPECT_TRUE(layout.ms.empty());
    ASSERT_NE(layout.msms, nullptr);
    EXPECT_EQ(layout.msms->precursorMZ(), 0.0);
    const Points msms = pointsOf(layout.msms->spectrum());
    ASSERT_EQ(msms.size(), 1u);
    // The tolerance is tight because a symmetric peak centroids exactly on its centre.
    EXPECT_NEAR(msms[0].first, 200.03, 1e-9);  // symmetric peak
}

// The last mode keyword in the file is CENTROID, and it governs every section, so the profile
// points are ignored.
TEST(CsvConverter, CentroidDataInForceAtTheEndKeepsOnlyCentroidPoints)
{
    const Conversion result = convertFile(fixture("centroid_last.csv"));
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.log.empty());
    const Layout layout = checkLayout(result.acquisition);
    // Profile points ignored; signals within 1e-5 of zero dropped; a repeated m/z keeps its last signal.
    EXPECT_EQ(layout.ms, (Points{{150.5, 35.0f}, {154.5, 0.00002f}}));
    ASSERT_NE(layout.msms, nullptr);
    // A negative centroid signal is kept, because only signals within 1e-5 of zero are dropped,
    // while 0.00002 in MS lies above that bound.
    EXPECT_EQ(pointsOf(layout.msms->spectrum()), (Points{{80.25, 9.0f}, {90.75, -4.0f}}));
    EXPECT_EQ(layout.msms->precursorMZ(), 512.25);  // the last PRECURSOR MZ wins
}

TEST(CsvConverter, ProfileDataInForceAtTheEndDiscardsEarlierCentroidPoints)
{
    // The file ends with PROFILE in force, which applies to every section, so the earlier centroid
    // points are discarded.
    const Conversion result = convertFile(fixture("profile_last.csv"));
    ASSERT_TRUE(result.ok);
    const Layout layout = checkLayout(result.acquisition);
    EXPECT_TRUE(layout.ms.empty());
    ASSERT_NE(layout.msms, nullptr);
    const Points msms = pointsOf(layout.msms->spectrum());
    ASSERT_EQ(msms.size(), 1u);  // 500.5 from the CENTROID section is gone
    EXPECT_NEAR(msms[0].first, 120.01, 1e-9);
}

TEST(CsvConverter, QuotedFieldsAndQuotedKeywords)
{
    const QString path = fixture("quoted_fields.csv");
    const Conversion result = convertFile(path);
    ASSERT_TRUE(result.ok);
    const Layout layout = checkLayout(result.acquisition);
    // These MS points come from quoted fields that unquote to plain numbers.
    EXPECT_EQ(layout.ms, (Points{{300.5, 12.0f}, {400.75, 8.0f}}));
    ASSERT_NE(layout.msms, nullptr);
    EXPECT_EQ(pointsOf(layout.msms->spectrum()), (Points{{150.125, 40.0f}}));
    EXPECT_EQ(layout.msms->precursorMZ(), 612.5);
    const std::vector<LogEntry> expected{
        {kelt::log::WARNING, "Unable to parse signal for line: 4 '\"300.25\",\"1\"\"5\"', skipping it"},
        {kelt::log::WARNING, "Unable to parse time for line: 7 '\"1,5\",2', skipping it"},
    };
    EXPECT_EQ(result.log, expected);
}

TEST(CsvConverter, KeywordsMatchTheWholeFirstFieldExactly)
{
    // "ms", " MSMS", "MSMS ", "centroid" and a lone "PRECURSOR MZ" change nothing: the last point
    // still goes to the MS centroid spectrum.
    const Conversion result = convertFile(fixture("keywords_exact.csv"));
    // Keywords that do not match exactly change nothing and log nothing.
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.log.empty());
    const Layout layout = checkLayout(result.acquisition);
    EXPECT_EQ(layout.ms, (Points{{100.5, 1.0f}, {200.5, 2.0f}}));
    ASSERT_NE(layout.msms, nullptr);
    EXPECT_TRUE(layout.msms->spectrum().isEmpty());
    // The lone "PRECURSOR MZ" has no effect, so the precursor keeps its default of 0.
    EXPECT_EQ(layout.msms->precursorMZ(), 0.0);
}

TEST(CsvConverter, UnreadableNumbersSkipTheirLineWithAWarningCountingEveryLine)
{
    // A line with a bad m/z reports "time" and one with a bad signal reports "signal". Each such
    // line is skipped and the conversion still succeeds.
    const Conversion result = convertFile(fixture("warnings.csv"));
    ASSERT_TRUE(result.ok);
    const std::vector<LogEntry> expected{
        {kelt::log::WARNING, "Unable to parse time for line: 4 'abc,5', skipping it"},
        {kelt::log::WARNING, "Unable to parse signal for line: 5 '100.5,many', skipping it"},
        // A NaN m/z could not be ordered in the spectrum: refused like any other non-number.
        {kelt::log::WARNING, "Unable to parse time for line: 7 'nan,3', skipping it"},
    };
    EXPECT_EQ(result.log, expected);
    const Layout layout = checkLayout(result.acquisition);
    EXPECT_EQ(layout.ms, (Points{{100.5, 10.0f}, {200.5, 20.0f}}));
}

TEST(CsvConverter, NumbersThatAreNotFiniteOrNotWholeFieldsAreRefused)
{
    // Traces each number form. inf and 1e39, which is beyond a float, are refused as signals. Hex
    // 0x10 and 102.5x, which has trailing text, are refused as m/z. The leading + and the
    // tab-and-blank padding around 7 are accepted, and 1.045e2,-2.5E1 reads as 104.5 and -25.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("numbers.csv");
    testsupport::writeTextFile(path,
                               "MS\nCENTROID\n"
                               "100.5,inf\n"
                               "0x10,5\n"
                               "101.5,1e39\n"
                               "102.5x,5\n"
                               "+103.5,\t7 \n"
                               "1.045e2,-2.5E1\n");
    const Conversion result = convertFile(path);
    ASSERT_TRUE(result.ok);
    const std::vector<LogEntry> expected{
        {kelt::log::WARNING, "Unable to parse signal for line: 3 '100.5,inf', skipping it"},
        {kelt::log::WARNING, "Unable to parse time for line: 4 '0x10,5', skipping it"},
        {kelt::log::WARNING, "Unable to parse signal for line: 5 '101.5,1e39', skipping it"},
        {kelt::log::WARNING, "Unable to parse time for line: 6 '102.5x,5', skipping it"},
    };
    EXPECT_EQ(result.log, expected);
    const Layout layout = checkLayout(result.acquisition);
    // Only the two accepted lines remain, in m/z order.
    EXPECT_EQ(layout.ms, (Points{{103.5, 7.0f}, {104.5, -25.0f}}));
}

TEST(CsvConverter, WindowsLineEndsReadLikeUnixOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("crlf.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written raw so that the CRLF ends and the missing final line end reach the
    // reader unchanged.
    file.write("PRECURSOR MZ,300.5\r\nMS\r\nCENTROID\r\n100.5,10\r\nMSMS\r\n50.25,3");  // no final line end
    file.close();
    const Conversion result = convertFile(path);
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.log.empty());
    const Layout layout = checkLayout(result.acquisition);
    EXPECT_EQ(layout.ms, (Points{{100.5, 10.0f}}));
    ASSERT_NE(layout.msms, nullptr);
    EXPECT_EQ(pointsOf(layout.msms->spectrum()), (Points{{50.25, 3.0f}}));
    EXPECT_EQ(layout.msms->precursorMZ(), 300.5);
}

// An unreadable precursor is an error rather than a warning. A second error for the scan group
// follows, and the whole conversion returns false.
TEST(CsvConverter, UnreadablePrecursorFailsTheWholeConversion)
{
    const Conversion result = convertFile(fixture("bad_precursor.csv"));
    EXPECT_FALSE(result.ok);
    const std::vector<LogEntry> expected{
        {kelt::log::ERROR, "Unable to parse precursor mz for line: 4 'PRECURSOR MZ,not-a-number'"},
        {kelt::log::ERROR, "Unable to convert scan group"},
    };
    EXPECT_EQ(result.log, expected);
}

TEST(CsvConverter, EmptyPrecursorFieldFailsToo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("empty_precursor.csv");
    testsupport::writeTextFile(path, "\nPRECURSOR MZ,\n100.5,1\n");
    const Conversion result = convertFile(path);
    EXPECT_FALSE(result.ok);
    ASSERT_EQ(result.log.size(), 2u);
    EXPECT_EQ(result.log[0], (LogEntry{kelt::log::ERROR, "Unable to parse precursor mz for line: 2 'PRECURSOR MZ,'"}));
}

// Eight empty scans stored as a success would hide that the file holds no spectrum at all.
TEST(CsvConverter, AFileWithoutAnyPointIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The texts are: an empty file, keywords and a precursor with no data line, non-text bytes,
    // and one centroid point with signal 0. That point is dropped because it lies within 1e-5 of
    // zero, leaving no point at all.
    const QByteArray texts[] = {"", "MS\nCENTROID\nPRECURSOR MZ,445.1\n",
                                "\x7f"
                                "ELF\x02\x01\x01",
                                "CENTROID\n100.5,0\n"};
    for (const QByteArray& text : texts) {
        const QString path = dir.filePath("nothing.csv");
        // The same path is overwritten on each pass. fromLatin1 maps each byte to one character.
        testsupport::writeTextFile(path, QString::fromLatin1(text));
        const Conversion result = convertFile(path);
        EXPECT_FALSE(result.ok) << text.toStdString();
        const std::vector<LogEntry> expected{
            {kelt::log::ERROR, "No spectrum point in " + path + ": a CSV spectra file holds lines of m/z and signal"},
            {kelt::log::ERROR, "Unable to convert scan group"},
        };
        EXPECT_EQ(result.log, expected);
    }
}

TEST(CsvConverter, FailuresBeforeReadingTheLines)
{
    // Each case is a failure that stops before any data line is read. expectedName is the
    // acquisition name left after the failure.
    struct Case {
        const char* name;
        QString path;
        int32_t mode;
        QString message;
        QString expectedName;
    };
    const QString missing = testDataDir() + "/csv/does_not_exist.csv";
    const QString good = fixture("no_keywords.csv");
    const std::vector<Case> cases{
        {"unopenable file", missing, nolda::Mode::DDS, "Unable to open file " + missing, QString()},
        {"a folder", testDataDir() + "/csv", nolda::Mode::DDS, "Unable to open file " + testDataDir() + "/csv",
         QString()},
        {"MSe mode", good, nolda::Mode::MSE, "Only accept DDS mode", good},
        {"no mode", good, nolda::Mode::None, "Only accept DDS mode", good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        nolda::Acquisition acquisition;
        acquisition.setName("left over");
        // Fills the acquisition with a name and a group beforehand, to show that convert clears
        // both even when it fails.
        acquisition.appendScanGroup(nolda::ScanGroup(7, nolda::ScanGroupType::MSMS, 1.0));
        orvo::CSVConverter converter;
        // Solution and device are passed as the raw value 1. These failures happen whatever they
        // hold.
        EXPECT_FALSE(converter.convert(c.path, acquisition, 1, 1, c.mode, 2.0));
        EXPECT_EQ(capture.entries, (std::vector<LogEntry>{{kelt::log::ERROR, c.message}}));
        // Whatever was in the acquisition before is gone, and no scan group was started.
        EXPECT_EQ(acquisition.name(), c.expectedName);
        EXPECT_TRUE(acquisition.scanGroups().empty());
    }
}

}  // namespace
