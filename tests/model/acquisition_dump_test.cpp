// The text dump: exact lines for a small acquisition, the Abort cases and the unopenable file.
#include "model/acquisition_dump.h"

#include "model/acquisition.h"
#include "model/exceptions.h"
#include "model_test_support.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <sstream>

using namespace nolda;
using modeltest::abortText;
using modeltest::ForeignScan;
using testsupport::LogCapture;

namespace {

// Splits on '\n' with std::getline, which drops each newline, so "a\nb" and "a\nb\n" both give
// {"a", "b"}; a missing final newline is invisible here.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Renders the dump into a string through printAcquisition, so the text can be compared without
// touching the file system.
std::string dumpText(const Acquisition& acquisition)
{
    std::ostringstream out;
    printAcquisition(out, acquisition);
    return out.str();
}

void expectSameLines(const std::string& actual, const std::string& expected)
{
    const std::vector<std::string> actualLines = linesOf(actual);
    const std::vector<std::string> expectedLines = linesOf(expected);
    // Stops before indexing past the shorter list, and prints the whole actual text so the first
    // differing line can be found.
    ASSERT_EQ(actualLines.size(), expectedLines.size()) << actual;
    // Reports each mismatch with a 1-based line number that matches the line order of the expected
    // text.
    for (std::size_t i = 0; i < expectedLines.size(); ++i)
        EXPECT_EQ(actualLines[i], expectedLines[i]) << "line " << i + 1;
    // Every line, the last one included, ends with a newline.
    EXPECT_EQ(actual, expected);
}

// Builds one of each record the dump prints: a group with two chunks, an MS scan with a child and
// a grandchild, an orphan MS/MS scan, a group of unknown type, and a UV group with one filled and
// one empty scan.
Acquisition smallAcquisition()
{
    Acquisition acquisition;
    acquisition.setName("Run A");
    acquisition.setSolution(Solution::Sample);
    acquisition.setDevice(Device::WatersQTof);
    acquisition.setMode(Mode::MSE);
    acquisition.setIncubationTime(2.5);

    ScanGroup& group = acquisition.appendScanGroup(ScanGroup(1, ScanGroupType::LowEnergyMS, 6.0));
    group.addChunk(ScanGroupChunk(1, ChunkType::IM, 0.5, 10.0));
    group.addChunk(ScanGroupChunk(2, ChunkType::MZ, 100.25, 1234567.0));

    // The group takes the raw pointer on addScan and deletes it with the group, so no delete
    // appears here.
    auto* ms = new MSScan;
    ms->setId(7);
    ms->setStartTime(1.0 / 60.0);
    ms->setMassSpecPos(1);
    ms->setPolarity(Polarity::Positive);
    ms->setIonization(Ionization::ESI);
    ms->setAnalyzer(Analyzer::TOF);
    ms->setScanType(ScanType::Full);  // not dumped, nor are the chunk index and the m/z window
    ms->setChunkIndex(2);
    ms->setMzRangeLow(50.0);
    ms->setMzRangeHigh(2000.0);
    ms->spectrum().setName("scan 7");
    // The saturated flag set here never reaches the dump: the expected line is just "123.457
    // 1000.5".
    ms->spectrum().append(123.456789, 1000.5f, true);
    ms->spectrum().append(200.0, 15000000.0f);
    group.addScan(ms);

    auto* child = new MSMSScan;
    child->setId(8);
    child->setStartTime(0.02);
    child->setMassSpecPos(2);
    child->setPolarity(Polarity::Negative);
    // Only the precursor m/z reaches the dump; the window built from the width of 1.0 does not.
    child->setPrecursor(123.456789, 1.0);
    child->setCollisionEnergy(25.0);
    child->setActivation(Activation::CID);
    // The parent link and the child list are set by two separate calls, as the model tests' attach
    // helper does.
    child->setParent(ms);
    ms->addChild(child);

    auto* grandchild = new MSMSScan;
    grandchild->setId(9);
    grandchild->setStartTime(0.025);
    grandchild->setMassSpecPos(3);
    grandchild->setPolarity(Polarity::Both);
    grandchild->setIonization(Ionization::MsChip);
    grandchild->setAnalyzer(Analyzer::FT);
    grandchild->spectrum().append(50.125, 3.25f);
    grandchild->setPrecursorMZ(50.125);
    grandchild->setCollisionEnergy(35.5);
    grandchild->setActivation(Activation::HCD);
    grandchild->setParent(child);
    child->addChild(grandchild);

    auto* orphan = new MSMSScan;
    // The expected dump shows this -1 printed as 4294967295, which is 2^32 − 1.
    orphan->setId(-1);
    orphan->setMassSpecPos(2);
    group.addScan(orphan);

    acquisition.appendScanGroup(ScanGroup(2, 12, 0.0));  // unknown group type: empty text, no abort

    // Neither the UV group id 3 nor the UV scan ids appear in the expected dump; only counts,
    // retention times and points do.
    UVScanGroup& uv = acquisition.appendUVScanGroup(UVScanGroup(3));
    UVScan& uvScan = uv.addScan(UVScan(1, 0.5));
    uvScan.addPoint(254.0f, 0.125f);
    uvScan.addPoint(280.5f, -3.0f);
    // A UV scan with no points still prints its spectrum header followed by a blank line.
    uv.addScan(UVScan(2, 0.75));
    return acquisition;
}

// Numbers are expected in the stream's default six significant digits: 1.0/60.0 prints as
// 0.0166667, 1234567.0 as 1.23457e+06, 15000000 as 1.5e+07 and 123.456789 as 123.457.
const char* const smallDump =
    "name: Run A\n"
    "solution: SAMPLE\n"
    "device: Waters Q-TOF\n"
    "mode: MSE\n"
    "incubation time: 2.5\n"
    "scan groups: 2\n"
    "id: 1\n"
    "type: Low-Energy MS\n"
    "energy: 6\n"
    "scan chunks: 2\n"
    "id: 1 type: IM min: 0.5 max: 10\n"
    "id: 2 type: MZ min: 100.25 max: 1.23457e+06\n"
    "scans: 2\n"
    "MS scan:\n"
    "id: 7\n"
    "startTime: 0.0166667\n"
    "massSpecPos: 1\n"
    "polarity: +\n"
    "ionization: ESI\n"
    "analyzer: TOF\n"
    "spectrum: spectrum name: scan 7\n"
    "m/z and signal:\n"
    "123.457 1000.5\n"
    "200 1.5e+07\n"
    "\n"
    "MSMS child scan: 1\n"
    "id: 8\n"
    "startTime: 0.02\n"
    "massSpecPos: 2\n"
    "polarity: -\n"
    "ionization: \n"
    "analyzer: \n"
    "spectrum: spectrum name: \n"
    "m/z and signal:\n"
    "\n"
    "precursorMZ_: 123.457\n"
    "collisionEnergy: 25\n"
    "activation: CID\n"
    "MSMS child scan: 1\n"
    "id: 9\n"
    "startTime: 0.025\n"
    "massSpecPos: 3\n"
    "polarity: +-\n"
    "ionization: MS_CHIP\n"
    "analyzer: FT\n"
    "spectrum: spectrum name: \n"
    "m/z and signal:\n"
    "50.125 3.25\n"
    "\n"
    "precursorMZ_: 50.125\n"
    "collisionEnergy: 35.5\n"
    "activation: HCD\n"
    "MSMS scan:\n"
    "id: 4294967295\n"
    "startTime: 0\n"
    "massSpecPos: 2\n"
    "polarity: \n"
    "ionization: \n"
    "analyzer: \n"
    "spectrum: spectrum name: \n"
    "m/z and signal:\n"
    "\n"
    "precursorMZ_: 0\n"
    "collisionEnergy: 0\n"
    "activation: \n"
    "id: 2\n"
    "type: \n"
    "energy: 0\n"
    "scan chunks: 0\n"
    "scans: 0\n"
    "UV scan groups: 1\n"
    "scans: 2\n"
    "rt: 0.5\n"
    "spectrum: wavelength and signal:\n"
    "254 0.125\n"
    "280.5 -3\n"
    "\n"
    "rt: 0.75\n"
    "spectrum: wavelength and signal:\n"
    "\n";

TEST(AcquisitionDump, SmallAcquisitionLineByLine)
{
    expectSameLines(dumpText(smallAcquisition()), smallDump);
}

// An acquisition with no groups still prints every header line, with empty text for a solution and
// device of 0.
TEST(AcquisitionDump, AcquisitionWithoutGroups)
{
    Acquisition acquisition;
    // The mode is set because a mode of 0 aborts the dump, as the abort cases below show, while
    // solution and device 0 print as empty text.
    acquisition.setMode(Mode::MRM);
    expectSameLines(dumpText(acquisition),
                    "name: \n"
                    "solution: \n"
                    "device: \n"
                    "mode: MRM\n"
                    "incubation time: 0\n"
                    "scan groups: 0\n"
                    "UV scan groups: 0\n");
}

TEST(AcquisitionDump, WritesTheFileReplacingAnOldOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dump.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The old content is 20000 bytes, longer than the dump, so any bytes left behind after the
        // new text would break the exact comparison below; the test thereby requires the file to
        // be truncated.
        old.write(QByteArray(20000, 'x'));
    }
    ASSERT_TRUE(writeAcquisitionDump(smallAcquisition(), path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), smallDump);
}

TEST(AcquisitionDump, UnopenableFileIsLoggedAndFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The subdirectory does not exist and nothing creates it, so opening the file fails.
    const QString path = dir.filePath("missing/dump.txt");
    LogCapture capture;
    EXPECT_FALSE(writeAcquisitionDump(smallAcquisition(), path));
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].level, kelt::log::ERROR);
    EXPECT_EQ(capture.entries[0].text, "Unable to open file " + path);
    // A failed open leaves no file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(AcquisitionDump, FailedWritingIsLoggedAndFails)
{
    const QString path = "/dev/full";  // opens fine, every write fails with "no space left"
    // The device exists only on some systems, so elsewhere the test is skipped rather than failed.
    if (!QFile::exists(path))
        GTEST_SKIP() << "/dev/full is not available here";
    LogCapture capture;
    EXPECT_FALSE(writeAcquisitionDump(smallAcquisition(), path));
    // Exactly one error entry is expected, and its message names the path.
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].level, kelt::log::ERROR);
    EXPECT_EQ(capture.entries[0].text, "Unable to write file /dev/full");
}

TEST(AcquisitionDump, OutOfRangeValuesAndForeignScansAbort)
{
    // Each case spoils one value of a valid acquisition and names the abort text that value must
    // produce.
    const struct {
        std::function<void(Acquisition&)> spoil;
        const char* text;
    } cases[] = {
        {[](Acquisition& a) { a.setSolution(4); }, "ABORT(Unexpected solution type)"},
        {[](Acquisition& a) { a.setDevice(11); }, "ABORT(Unexpected acquisition device)"},
        {[](Acquisition& a) { a.setMode(0); }, "ABORT(Unexpected acquisition mode)"},
        {[](Acquisition& a) { a.lastScanGroup()->firstScan()->setPolarity(4); },
         "ABORT(Unexpected acquisition polarity)"},
        {[](Acquisition& a) { a.lastScanGroup()->firstScan()->setIonization(16); },
         "ABORT(Unexpected acquisition ionization)"},
        {[](Acquisition& a) { a.lastScanGroup()->firstScan()->setAnalyzer(-1); },
         "ABORT(Unexpected acquisition analyzer)"},
        {[](Acquisition& a) { a.lastScanGroup()->firstScan()->children()[0]->setActivation(9); },
         "ABORT(Unexpected acquisition activation)"},
        {[](Acquisition& a) { a.lastScanGroup()->addScan(new ForeignScan); }, "ABORT(Unknown scan type)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Acquisition acquisition = smallAcquisition();
        acquisition.scanGroups().pop_back();  // the group that receives the spoilt scan is the last one
        c.spoil(acquisition);
        // abortText runs the dump and returns the abort message; the output string itself is
        // discarded.
        EXPECT_EQ(abortText([&] { dumpText(acquisition); }), c.text);
    }
}

TEST(AcquisitionDump, AbortLeavesTheFileCutAtThatPoint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dump.txt");
    Acquisition acquisition;
    acquisition.setMode(Mode::MSMS);
    // appendScanGroup returns a reference to the stored group, so the foreign scan lands inside
    // the acquisition rather than in a temporary.
    acquisition.appendScanGroup(ScanGroup(4, ScanGroupType::MSMS, 0.0)).addScan(new ForeignScan);
    EXPECT_EQ(abortText([&] { writeAcquisitionDump(acquisition, path); }), "ABORT(Unknown scan type)");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<std::string> lines = linesOf(file.readAll().toStdString());
    // The eleven lines are the five acquisition lines, "scan groups: 1" and the group's id, type,
    // energy, chunk count and "scans: 1"; the text written before the abort stays in the file.
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[5], "scan groups: 1");
    EXPECT_EQ(lines[10], "scans: 1");
}

}  // namespace
