// Xcalibur text reader: scan blocks into MS and MS/MS scans, the MS level carried between blocks,
// profile and centroid blocks, the chain of messages of every parse failure, and progress in steps of
// 10,000 bytes.
#include "readers/text/xcalibur_txt_converter.h"

#include "diag/exceptions.h"
#include "model/acquisition.h"
#include "model/acquisition_dump.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "processing/centroiding.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "text_test_support.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using testsupport::LogCapture;
using testsupport::LogEntry;
using testsupport::testDataDir;
using texttest::Points;
using texttest::pointsOf;

// Everything one call of convertFile hands back: the return value, the filled acquisition, the log
// entries captured during the call, and the argument of each advance signal in the order they were
// emitted.
struct Conversion {
    bool ok = false;
    nolda::Acquisition acquisition;
    std::vector<LogEntry> log;
    std::vector<unsigned int> advances;
};

// Uses a fresh converter on every call, so nothing read from one file can reach the next. It
// always passes Parent, ThermoIonTrap, DDS and 4.5, which RunWithMsAndMsmsBlocks expects to find
// again on the acquisition.
Conversion convertFile(const QString& path)
{
    Conversion result;
    LogCapture capture;
    orvo::XCaliburTxtConverter converter;
    // The spy has to be connected before convert runs, or the signals emitted during the call are
    // lost.
    QSignalSpy advance(&converter, &orvo::XCaliburTxtConverter::advance);
    result.ok = converter.convert(path, result.acquisition, nolda::Solution::Parent, nolda::Device::ThermoIonTrap,
                                  nolda::Mode::DDS, 4.5);
    // The entries are copied while the capture still exists; it stops collecting when it goes out
    // of scope at the return.
    result.log = capture.entries;
    for (const QList<QVariant>& arguments : advance)
        result.advances.push_back(arguments.at(0).toUInt());
    return result;
}

// A scratch folder for exports written by the tests.
class XCaliburTxtFiles : public testing::Test {
protected:
    // An assertion in SetUp ends the test before any write into a folder that could not be
    // created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // Opening WriteOnly truncates, so tests that reuse one name overwrite the previous case's
    // file. The QFile closes when it is destroyed at the return, so the bytes are on disk before
    // the caller converts the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT: the path is still returned, and the conversion that follows
        // then fails visibly.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

private:
    QTemporaryDir dir_;
};

// Paths of the files kept under the test data folder's xcalibur directory.
QString fixture(const QString& name)
{
    return testDataDir() + "/xcalibur/" + name;
}

// The packets of one block of the fixture, read independently of the reader.
nolda::Spectrum packetsOfBlock(const QString& path, const QString& scanHeader)
{
    // Text mode turns "\r\n" into "\n", and trimmed() removes what is left, so header comparison
    // does not depend on line ends.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    nolda::Spectrum spectrum;
    bool inBlock = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        // Equality, not a prefix match: "ScanHeader # 1" selects only block 1, never "ScanHeader #
        // 12", and every other header line ends the block.
        if (line.startsWith("ScanHeader"))
            inBlock = line == scanHeader;
        else if (inBlock && line.startsWith("Packet")) {
            // Packet # i, intensity = y, mass/position = x
            const QStringList parts = line.split(QRegularExpression("[ ,]+"));
            // Splitting "Packet # 0, intensity = 12, mass/position = 100.5" on runs of spaces and
            // commas gives 9 pieces, with the intensity at index 5 and the m/z at index 8.
            // "saturated Packet" lines do not start with "Packet", so they are skipped here as in
            // the reader.
            EXPECT_EQ(parts.size(), 9) << line.toStdString();
            spectrum.append(parts.value(8).toDouble(), parts.value(5).toFloat());
        }
    }
    return spectrum;
}

// at() throws on a bad index, so callers assert the child count before they use it.
const nolda::MSMSScan& child(const nolda::ScanBase& scan, std::size_t index)
{
    return *scan.children().at(index);
}

// Turns the whole acquisition into text, so two acquisitions compare as strings and a mismatch
// prints both.
std::string dumpOf(const nolda::Acquisition& acquisition)
{
    std::ostringstream out;
    nolda::printAcquisition(out, acquisition);
    return out.str();
}

TEST(XCaliburTxtConverter, RunWithMsAndMsmsBlocks)
{
    const QString path = fixture("dds_run.txt");
    const Conversion result = convertFile(path);
    ASSERT_TRUE(result.ok);
    // An empty log means no message at any level, warnings included.
    EXPECT_TRUE(result.log.empty());

    const nolda::Acquisition& acquisition = result.acquisition;
    EXPECT_EQ(acquisition.name(), "orbitrap_dds_run01");
    EXPECT_EQ(acquisition.solution(), nolda::Solution::Parent);
    EXPECT_EQ(acquisition.device(), nolda::Device::ThermoIonTrap);
    EXPECT_EQ(acquisition.mode(), nolda::Mode::DDS);
    EXPECT_EQ(acquisition.incubationTime(), 4.5);
    ASSERT_EQ(acquisition.scanGroups().size(), 1u);
    const nolda::ScanGroup& group = acquisition.scanGroups().front();
    EXPECT_EQ(group.id(), 0);
    // A group read without failure is typed DDS; after a parse failure the group stays Unknown.
    EXPECT_EQ(group.type(), nolda::ScanGroupType::DDS);
    EXPECT_EQ(group.energy(), 0.0);

    // MS scans: ids as written, so the repeated 4 gives two scans; 9 and 12 hang below the second 4.
    ASSERT_EQ(group.scans().size(), 3u);
    const std::vector<int32_t> ids{1, 4, 4};
    const std::vector<double> times{0.01, 0.04, 0.05};
    // MS/MS scans attach to the latest MS scan: 2 and 3 go under scan 1, none go under the first
    // 4, and 9 and 12 go under the second 4.
    const std::vector<std::size_t> childCounts{2, 0, 2};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const nolda::ScanBase& scan = *group.scans()[i];
        SCOPED_TRACE("MS scan " + std::to_string(i));
        // Checks that the concrete scan type is MSScan, not merely ScanBase.
        EXPECT_NE(dynamic_cast<const nolda::MSScan*>(&scan), nullptr);
        EXPECT_EQ(scan.id(), ids[i]);
        EXPECT_EQ(scan.startTime(), times[i]);
        // Every MS scan has level 1.
        EXPECT_EQ(scan.massSpecPos(), 1);
        EXPECT_EQ(scan.children().size(), childCounts[i]);
    }
    const nolda::ScanBase& first = *group.scans()[0];
    const nolda::ScanBase& fourA = *group.scans()[1];
    const nolda::ScanBase& fourB = *group.scans()[2];

    // The profile block is centroided: one point per peak with the smoothed apex height.
    const Points centroids = pointsOf(first.spectrum());
    ASSERT_EQ(centroids.size(), 2u) << testing::PrintToString(centroids);
    EXPECT_NEAR(centroids[0].first, 445.12, 1e-4);
    EXPECT_NEAR(centroids[1].first, 446.12, 1e-4);
    EXPECT_LT(centroids[0].second, 12000.0f);
    nolda::SpectrumMap expected;
    // The reference centroids come from the block's packets, read by packetsOf without the reader,
    // passed through orvo::centroid with these arguments. The exact match holds only while the
    // reader centroids with the same settings.
    orvo::centroid(packetsOfBlock(path, "ScanHeader # 1"), expected, true, false, 20.0);
    nolda::Spectrum expectedSpectrum;
    // Converts the map into a Spectrum so pointsOf can give comparable pairs.
    expectedSpectrum.assign(expected);
    EXPECT_EQ(centroids, pointsOf(expectedSpectrum));

    // A block without "Polarity" is centroid data: a repeated m/z keeps its last intensity.
    EXPECT_EQ(pointsOf(fourA.spectrum()), (Points{{500.5, 30.0f}, {600.6, 20.0f}}));
    // No "Precursor Mass" line: the level 1 of the block before carries over.
    EXPECT_EQ(pointsOf(fourB.spectrum()), (Points{{700.7, 5.0f}}));

    // The scan is held by reference and the parent by address, so the check at 260 compares
    // identity, not equal contents.
    struct ExpectedMsms {
        const nolda::MSMSScan& scan;
        const nolda::ScanBase* parent;
        int32_t id;
        double time;
        int32_t level;
        double precursor;
        double energy;
        Points points;
    };
    ASSERT_EQ(first.children().size(), 2u);
    ASSERT_EQ(fourB.children().size(), 2u);
    // Each entry's scan comes from child(), which is safe here because both child counts were
    // asserted just above.
    const std::vector<ExpectedMsms> msms{
        // Two MS/MS scans in a row both hang below the MS scan before them; "saturated" lines are skipped.
        {child(first, 0), &first, 2, 0.02, 2, 445.12, 35.0, {{120.081, 150.5f}, {227.1025, 980.25f}, {399.144, 44.0f}}},
        {child(first, 1), &first, 3, 0.03, 2, 446.12, 30.0, {{301.25, 75.0f}}},
        // Level 3: precursor and energy after the 5th space; still below the last MS scan.
        {child(fourB, 0), &fourB, 9, 0.09, 3, 350.35, 28.5, {{200.2, 12.5f}}},
        // Level 3 carried over from the block before; no precursor of its own.
        {child(fourB, 1), &fourB, 12, 0.12, 3, 0.0, 31.0, {{210.21, 8.0f}}},
    };
    for (const ExpectedMsms& e : msms) {
        SCOPED_TRACE("MS/MS scan " + std::to_string(e.id));
        EXPECT_EQ(e.scan.parent(), e.parent);
        EXPECT_EQ(e.scan.id(), e.id);
        EXPECT_EQ(e.scan.startTime(), e.time);
        EXPECT_EQ(e.scan.massSpecPos(), e.level);
        EXPECT_EQ(e.scan.precursorMZ(), e.precursor);
        // This reader never sets a precursor width; both bounds stay 0.
        EXPECT_EQ(e.scan.precursorWidthMin(), 0.0);
        EXPECT_EQ(e.scan.precursorWidthMax(), 0.0);
        EXPECT_EQ(e.scan.collisionEnergy(), e.energy);
        EXPECT_EQ(pointsOf(e.scan.spectrum()), e.points);
        // MS/MS scans receive no children of their own, not even the level-3 scans 9 and 12.
        EXPECT_TRUE(e.scan.children().empty());
    }
}

TEST(XCaliburTxtConverter, FirstBlockWithoutPrecursorMassHasNoParent)
{
    // The MS level starts at 0, which is not 1, so the first scan would be an MS/MS scan.
    orvo::XCaliburTxtConverter converter;
    nolda::Acquisition acquisition;
    try {
        // The integers 1 and 1 stand in for solution and device; no argument besides the file
        // matters before the throw.
        converter.convert(fixture("no_precursor_mass.txt"), acquisition, 1, 1, nolda::Mode::DDS, 0.0);
        FAIL() << "no exception";
    } catch (const orvo::Abort& abort) {
        // The reader lets the Abort out instead of returning false. Any other exception type is
        // not caught here and fails the test.
        EXPECT_STREQ(abort.what(), "ABORT(No parent scan available)");
    }
}

TEST_F(XCaliburTxtFiles, WindowsLineEndsReadLikeUnixOnes)
{
    QFile original(fixture("dds_run.txt"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The file is read without text mode so that replace() in the next step sees the exact bytes.
    // replace() changes bytes in place, turning every "\n" into "\r\n".
    QByteArray bytes = original.readAll();
    const Conversion unix = convertFile(fixture("dds_run.txt"));
    const Conversion windows = convertFile(write("dds_run_crlf.txt", bytes.replace("\n", "\r\n")));
    ASSERT_TRUE(unix.ok);
    ASSERT_TRUE(windows.ok);
    EXPECT_TRUE(windows.log.empty());
    // The printed dumps cover the whole acquisition, so any value changed by a carriage return
    // shows up as a text difference.
    EXPECT_EQ(dumpOf(windows.acquisition), dumpOf(unix.acquisition));
    EXPECT_EQ(windows.advances, unix.advances);  // a carriage return is not counted as read
}

TEST_F(XCaliburTxtFiles, RunHeader)
{
    struct Case {
        const char* name;
        QByteArray text;
        QString acquisitionName;
    };
    const std::vector<Case> cases{
        {"name after acqui_file", "junk before\nRunHeaderInfo\nacqui_file = C:\\data\\sample01\n", "sample01"},
        // The whole header is searched: the last word after "acqui_file =" is the name.
        {"later header lines", "RunHeaderInfo\nacqui_file = C:\\data\\sample01.raw\nvial = A1\n", "A1"},
        {"no acqui_file", "RunHeaderInfo\ninstrument_id = 0\n", ""},
        {"acqui_file on the marker line only", "acqui_file = before\nRunHeaderInfo\n", ""},
        {"spelling differs", "RunHeaderInfo\nacqui_file= C:\\data\\x\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The appended "Precursor Mass" line sets level 1. Without it the block's level would
        // still be the initial 0, and the scan would abort for lack of a parent, as in
        // FirstBlockWithoutPrecursorMassHasNoParent.
        const Conversion result = convertFile(write("header.txt", c.text + "ScanHeader # 1\nPrecursor Mass\n"));
        ASSERT_TRUE(result.ok);
        EXPECT_EQ(result.acquisition.name(), c.acquisitionName);
        ASSERT_EQ(result.acquisition.scanGroups().size(), 1u);
        EXPECT_EQ(result.acquisition.scanGroups().front().scans().size(), 1u);
        EXPECT_EQ(result.acquisition.scanGroups().front().type(), nolda::ScanGroupType::DDS);
        // Two signals, one after the header and one after the single block; at well under 10,000
        // bytes both steps are 0.
        EXPECT_EQ(result.advances, (std::vector<unsigned int>{0, 0}));
    }
}

TEST_F(XCaliburTxtFiles, LinesThatDoNotFailTheirBlock)
{
    // Values a block line does not need are not read: collision energy at level 1, unknown lines,
    // lines of one character, "saturated" lines, keywords in another case.
    const QByteArray text =
        "RunHeaderInfo\n"
        "ScanHeader   #   21\n"
        "Precursor Mass\n"
        "Collision Energy = not-a-number \n"
        "polarity Positive Centroid\n"
        "packet # 0, intensity = x\n"
        "saturated Packet # 0, intensity = x\n"
        "Z\n"
        "\n"
        "start_time = 1.5\n"
        "Packet # 0, intensity = 2.5e2, mass/position = 123.456 rest\n"
        "Polarity Positive Cenrtoid\n";
    // The lowercase "polarity Positive Centroid" line is not taken as a scan mode. Read as one,
    // "Centroid" would fail the block, as OnlyProfileAndTheExportsSpellingOfCentroidAreScanModes
    // shows.
    const Conversion result = convertFile(write("tolerant.txt", text));
    ASSERT_TRUE(result.ok);
    EXPECT_TRUE(result.log.empty());
    ASSERT_EQ(result.acquisition.scanGroups().size(), 1u);
    const nolda::ScanGroup& group = result.acquisition.scanGroups().front();
    ASSERT_EQ(group.scans().size(), 1u);
    const nolda::ScanBase& scan = *group.scans().front();
    // Runs of spaces between the pieces of the header line still give id 21.
    EXPECT_EQ(scan.id(), 21);
    EXPECT_EQ(scan.startTime(), 1.5);  // no comma: the value runs to the end of the line
    // Only the capitalised Packet line yields a point: 2.5e2 is read as 250, and the word after
    // the m/z is ignored.
    EXPECT_EQ(pointsOf(scan.spectrum()), (Points{{123.456, 250.0f}}));
}

TEST_F(XCaliburTxtFiles, CollisionEnergyIsReadOnlyAtLevelsTwoAndThree)
{
    // The second block reads its energy at level 2; a "Collision Energy" line read while a later
    // "Precursor Mass" line has set level 1 has no energy to give and leaves that one alone.
    const QByteArray text =
        "RunHeaderInfo\n"
        "ScanHeader # 1\n"
        "Precursor Mass = \n"
        "ScanHeader # 2\n"
        "Precursor Mass = 445.12 \n"
        "Collision Energy = 35.00 \n"
        "Precursor Mass = \n"
        "Collision Energy = 20.00 \n"
        "Precursor Mass = 445.12 \n";
    const Conversion result = convertFile(write("energy.txt", text));
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.acquisition.scanGroups().size(), 1u);
    const nolda::ScanGroup& group = result.acquisition.scanGroups().front();
    ASSERT_EQ(group.scans().size(), 1u);
    // The second block, with its level-2 "Precursor Mass", is one MS/MS scan placed below scan 1.
    ASSERT_EQ(group.scans().front()->children().size(), 1u);
    const nolda::MSMSScan& msms = child(*group.scans().front(), 0);
    EXPECT_EQ(msms.massSpecPos(), 2);
    EXPECT_EQ(msms.precursorMZ(), 445.12);
    // 35 comes from the line read at level 2. The later 20.00 line came after a bare "Precursor
    // Mass" had set level 1, so it was ignored.
    EXPECT_EQ(msms.collisionEnergy(), 35.0);
}

TEST_F(XCaliburTxtFiles, EveryParseFailureLogsItsChainOfMessages)
{
    struct Case {
        const char* name;
        // The failure's own message first, then the messages of each enclosing step, innermost
        // first; the outermost file message is added in the loop.
        QByteArray scanLines;  // after a valid run header
        std::vector<LogEntry> innermost;
        std::size_t scansKept;
    };
    // A valid MS scan with one packet, placed before a failing second block; that is why those
    // cases keep 1 scan.
    const QByteArray firstScan =
        "ScanHeader # 1\nPrecursor Mass = \nPacket # 0, intensity = 1, mass/position = 100.5\n";
    auto error = [](const QString& text) { return LogEntry{kelt::log::ERROR, text}; };
    // Each failure inside a scan logs three errors, from the failing line out to the scan group.
    auto scanFailure = [&](const QString& text) {
        return std::vector<LogEntry>{error(text), error("Unable to convert scan"),
                                     error("Unable to convert scan group")};
    };
    // The index in a "Scan index" message is 0 when the number piece fails, as with "x", -3 or
    // 2147483648, one past the largest 32-bit id. It is the number read when only the first piece
    // is wrong, as with "ScanHeaders # 7".
    const std::vector<Case> cases{
        {"index not a number", "ScanHeader # x\n", scanFailure("Unable to parse Scan index 0 at line ScanHeader # x"),
         0},
        {"first piece differs", "ScanHeaders # 7\n",
         scanFailure("Unable to parse Scan index 7 at line ScanHeaders # 7"), 0},
        {"two pieces", "ScanHeader 7\n", scanFailure("Unable to parse Scan index 0 at line ScanHeader 7"), 0},
        {"negative index", "ScanHeader # -3\n", scanFailure("Unable to parse Scan index 0 at line ScanHeader # -3"), 0},
        {"index beyond a scan id", "ScanHeader # 2147483648\n",
         scanFailure("Unable to parse Scan index 0 at line ScanHeader # 2147483648"), 0},
        {"packet without m/z part", firstScan + "ScanHeader # 2\nPacket # 0, intensity = 12\n",
         scanFailure("Unable to parse m/z and signal at line Packet # 0, intensity = 12"), 1},
        {"packet intensity", "ScanHeader # 1\nPacket # 0, intensity = many, mass/position = 100.5\n",
         scanFailure("Unable to parse m/z and signal at line Packet # 0, intensity = many, mass/position = 100.5"), 0},
        {"packet m/z", "ScanHeader # 1\nPacket # 0, intensity = 12, mass/position =\n",
         scanFailure("Unable to parse m/z and signal at line Packet # 0, intensity = 12, mass/position ="), 0},
        {"packet too short", "ScanHeader # 1\nPacket # 0,\n",
         scanFailure("Unable to parse m/z and signal at line Packet # 0,"), 0},
        {"retention time", "ScanHeader # 1\nstart_time = soon, end_time = 0\n",
         scanFailure("Unable to parse retention time at line start_time = soon, end_time = 0"), 0},
        {"retention time missing", "ScanHeader # 1\nstart_time =\n",
         scanFailure("Unable to parse retention time at line start_time ="), 0},
        {"five spaces", "ScanHeader # 1\nPrecursor Mass = 445.12 , \n",
         scanFailure("Unable to parse input masses at line Precursor Mass = 445.12 , "), 0},
        {"precursor not a number", "ScanHeader # 1\nPrecursor Mass = abc \n",
         scanFailure("Unable to parse input masses at line Precursor Mass = abc "), 0},
        {"precursor empty", "ScanHeader # 1\nPrecursor Mass =   \n",
         scanFailure("Unable to parse input masses at line Precursor Mass =   "), 0},
        {"collision energy at level 2",
         firstScan + "ScanHeader # 2\nPrecursor Mass = 100.5 \nCollision Energy = high \n",
         scanFailure("Unable to parse collision energy at line Collision Energy = high "), 1},
        {"collision energy at level 3 without a fifth space",
         firstScan + "ScanHeader # 2\nPrecursor Mass = 100.5 , 50.2 \nCollision Energy = 35.0 \n",
         scanFailure("Unable to parse collision energy at line Collision Energy = 35.0 "), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case writes the same file name, so each one replaces the previous case's file.
        const QString path = write("failing.txt", "RunHeaderInfo\nacqui_file = run\n" + c.scanLines);
        const Conversion result = convertFile(path);
        EXPECT_FALSE(result.ok);
        std::vector<LogEntry> expected = c.innermost;
        // The outermost message names the converted path, so it is built for each case.
        expected.push_back(error("Unable to process file " + path));
        EXPECT_EQ(result.log, expected);
        // Scans read before the failure stay; the group is not typed.
        ASSERT_EQ(result.acquisition.scanGroups().size(), 1u);
        EXPECT_EQ(result.acquisition.scanGroups().front().scans().size(), c.scansKept);
        EXPECT_EQ(result.acquisition.scanGroups().front().type(), nolda::ScanGroupType::Unknown);
    }
}

TEST_F(XCaliburTxtFiles, OnlyProfileAndTheExportsSpellingOfCentroidAreScanModes)
{
    const std::vector<QByteArray> rejected{
        "Polarity Positive Centroid Full Scan",
        "Polarity Positive profile",
        // The word ends only at a space.
        "Polarity Positive Profile\tFull Scan",
        "Polarity Positive, Profile, Full",
        "Polarity Positive",
        "Polarity",
    };
    for (const QByteArray& line : rejected) {
        SCOPED_TRACE(line.toStdString());
        const QString path = write("mode.txt", "RunHeaderInfo\nScanHeader # 1\n" + line + "\n");
        const Conversion result = convertFile(path);
        EXPECT_FALSE(result.ok);
        // The warning comes before the errors. The centroid word accepted is the one in its text,
        // "Cenrtoid", so "Centroid", "profile", a tab-joined word and a missing third word all
        // fail.
        const std::vector<LogEntry> expected{
            {kelt::log::WARNING, "Invalid token: expected Profile or Cenrtoid"},
            {kelt::log::ERROR, "Unable to parse scan mode at line " + QString::fromUtf8(line)},
            {kelt::log::ERROR, "Unable to convert scan"},
            {kelt::log::ERROR, "Unable to convert scan group"},
            {kelt::log::ERROR, "Unable to process file " + path},
        };
        EXPECT_EQ(result.log, expected);
    }
}

TEST_F(XCaliburTxtFiles, FailuresOutsideTheScans)
{
    const QString missing = testDataDir() + "/xcalibur/does_not_exist.txt";
    {
        SCOPED_TRACE("unopenable file");
        // A file that cannot be opened logs one error, with no chain of enclosing messages.
        const Conversion result = convertFile(missing);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.log, (std::vector<LogEntry>{{kelt::log::ERROR, "Unable to open file " + missing}}));
    }
    // An empty file and a file whose only header-like line is "RunHeader", not "RunHeaderInfo",
    // both fail before any scan group is made or any progress is reported.
    for (const QByteArray& text : {QByteArray(), QByteArray("ScanHeader # 1\nRunHeader\n")}) {
        SCOPED_TRACE("no run header: " + text.toStdString());
        const QString path = write("headless.txt", text);
        const Conversion result = convertFile(path);
        EXPECT_FALSE(result.ok);
        const std::vector<LogEntry> expected{
            {kelt::log::ERROR, "Unable to find header"},
            {kelt::log::ERROR, "Unable to convert header"},
            {kelt::log::ERROR, "Unable to process file " + path},
        };
        EXPECT_EQ(result.log, expected);
        EXPECT_TRUE(result.acquisition.scanGroups().empty());
        EXPECT_TRUE(result.advances.empty());
    }  // A header without any scan block (a cut export) would be stored as an empty success.
    const QString headerOnly = write("header_only.txt", "RunHeaderInfo\nacqui_file = C:\\data\\x\n\n");
    const Conversion result = convertFile(headerOnly);
    // The run header itself is valid here; the failure is reported from the scan-group step, the
    // second message.
    EXPECT_FALSE(result.ok);
    const std::vector<LogEntry> expected{
        {kelt::log::ERROR, "No scan found: an Xcalibur text export holds \"ScanHeader\" blocks after its header"},
        {kelt::log::ERROR, "Unable to convert scan group"},
        {kelt::log::ERROR, "Unable to process file " + headerOnly},
    };
    EXPECT_EQ(result.log, expected);
}

TEST_F(XCaliburTxtFiles, AdvanceCountsBytesReadInStepsOfTenThousand)
{
    // Each line counts its length plus one. The header ends with the first "ScanHeader" line, each
    // block with the next one (or the end of the file).
    QByteArray text;
    text += "RunHeaderInfo\n";              // 14
    text += "acqui_file = run7\n";          // 18 -> 32
    text += QByteArray(19967, 'h') + "\n";  // 19968 -> 20000
    text += "ScanHeader # 1\n";             // 15 -> 20015: header read, step 2
    text += "Precursor Mass = \n";          // 18 -> 20033
    text += QByteArray(9966, 'p') + "\n";   // 9967 -> 30000
    text += "ScanHeader # 2\n";             // 15 -> 30015: scan 1 read, step 3
    text += QByteArray(9983, 'q');          // 9984 -> 39999 without a final line end: step 3
    const Conversion result = convertFile(write("progress.txt", text));
    ASSERT_TRUE(result.ok);
    // Each value is the bytes read so far divided by 10,000 and truncated: 20015 gives 2, 30015
    // gives 3, and 39999 gives 3.
    EXPECT_EQ(result.advances, (std::vector<unsigned int>{2, 3, 3}));

    // One more byte on the last line brings the total to 40000, so the final step becomes 4. This
    // confirms that the last line counts one extra byte even without a line end.
    const Conversion oneMore = convertFile(write("progress_plus.txt", text + "q"));
    ASSERT_TRUE(oneMore.ok);
    EXPECT_EQ(oneMore.advances, (std::vector<unsigned int>{2, 3, 4}));
}

}  // namespace
