// Damaged, truncated and foreign files end in a FinniganError that names the file, the format version and
// what was not understood — never a crash, a hang or points read from outside a structure.
#include "vemo/finnigan_reference.h"

#include "platform/vemo/finnigan_error.h"
#include "platform/vemo/finnigan_raw_file.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>

using namespace vemo;

namespace {

// Throws outside any gtest assertion, so an unreadable sample file fails the test as an exception.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure as well.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

template <typename T>
void put(QByteArray& bytes, uint64_t offset, T value)
{
    // The value's bytes are copied in the machine's byte order. A write past the end fails here,
    // and since a fatal assertion in a helper ends only this call, the bytes stay unchanged.
    ASSERT_LE(offset + sizeof value, uint64_t(bytes.size()));
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Opens the file and decodes every scan; gives the error text, or "" when all went well. With
// WithoutPeaks the profile of a scan with label peaks is only checked, as for a conversion that centroids.
std::string decodeEverything(const QString& path, FinniganProfileUse profileUse = FinniganProfileUse::Always)
{
    try {
        // Only FinniganError is caught. Any other exception escapes and fails the test.
        FinniganRawFile raw(path.toStdString());
        FinniganScanPoints points;
        // Scans are numbered from 1 to scanCount, and the same points buffer is reused for each
        // scan.
        for (uint32_t scan = 1; scan <= raw.scanCount(); ++scan)
            raw.readPoints(scan, points, profileUse);
    } catch (const FinniganError& error) {
        return error.what();
    }
    return "";
}

// Where the structures of an intact file lie, as the cases need them.
struct Landmarks {
    // Offsets from an intact file: the run header, the scan index, the scan events, and the data
    // packets of scans 1 and 2.
    uint64_t runHeader, scanIndex, scanEvents, firstPacket, secondPacket;
    uint32_t scanCount;
};

Landmarks landmarksOf(const QString& path)
{
    // The file is opened from the intact original, so the offsets are those of the undamaged
    // layout.
    FinniganRawFile raw(path.toStdString());
    return {raw.runHeader().address,      raw.runHeader().scanIndexAddress, raw.runHeader().scanEventsAddress,
            raw.indexEntry(1).dataOffset, raw.indexEntry(2).dataOffset,     raw.scanCount()};
}

struct DamageCase {
    const char* name;
    const char* file;  // small (version 57) or small2 (version 66)
    std::function<void(QByteArray&, const Landmarks&)> damage;
    // Each part must appear as a substring of the error text. The path is checked on its own.
    std::vector<std::string> expected;  // parts of the error text besides the file's path
};

// Each lambda edits an in-memory copy of the intact file, either by cutting it or by writing a
// value at an offset taken from its landmarks. Where a value is written, the expected text often
// repeats it, as 65 does in the version case or 47 in the scan-event count.
const DamageCase damageCases[] = {
    {"Empty", "small", [](QByteArray& b, const Landmarks&) { b.clear(); }, {"is not a Thermo raw file"}},
    {"Text",
     "small",
     [](QByteArray& b, const Landmarks&) { b = "scan,mz,intensity\n1,200.5,10\n"; },
     {"is not a Thermo raw file", "Finnigan signature"}},
    {"CutInFileHeader",
     "small",
     [](QByteArray& b, const Landmarks&) { b.truncate(1000); },
     {"truncated", "the file header (1356 bytes at offset 0)", "(1000 bytes)"}},
    {"CutInRawFileInformation",
     "small2",
     [](QByteArray& b, const Landmarks&) { b.truncate(3000); },
     {"truncated", "the raw-file information (1856 bytes at offset 1608)", "(3000 bytes)"}},
    {"UnknownVersion",
     "small",
     [](QByteArray& b, const Landmarks&) { put<uint32_t>(b, 0x24, 65); },
     {"(format version 65)", "format version is not understood", "known versions: 57, 60, 62, 63, 64, 66"}},
    {"OldVersion",
     "small2",
     [](QByteArray& b, const Landmarks&) { put<uint32_t>(b, 0x24, 8); },
     {"(format version 8)", "not understood"}},
    {"CutBeforeRunHeader",
     "small",
     [](QByteArray& b, const Landmarks& at) { b.truncate(int(at.runHeader) + 100); },
     {"(format version 57)", "truncated", "the run header (7408 bytes at offset 1415090)"}},
    {"RunHeaderElsewhere",
     "small2",
     [](QByteArray& b, const Landmarks& at) { put<uint64_t>(b, at.runHeader + 7472, 99); },
     {"(format version 66)", "cannot understand the run header at offset 2071234", "its own address as 99"}},
    {"ControllerCountsDiffer",
     "small",
     [](QByteArray& b, const Landmarks&) { put<uint32_t>(b, 1740 + 32, 2); },
     {"cannot understand the raw-file information", "two controller counts differ"}},
    {"CutInScanIndex",
     "small2",
     [](QByteArray& b, const Landmarks& at) { b.truncate(int(at.scanIndex) + 1000); },
     {"(format version 66)", "truncated", "the scan index (8360 bytes at offset 2289170)"}},
    {"IndexEntryOutOfPlace",
     "small",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.scanIndex + 3 * 72 + 4, 7); },
     {"cannot understand the scan index at offset", "entry 3 does not carry its own position"}},
    {"PacketBeyondTheEnd",
     "small2",
     [](QByteArray& b, const Landmarks& at) { put<uint64_t>(b, at.scanIndex + 88 + 72, 1ull << 40); },
     {"(format version 66)", "the data packet of scan 2", "does not lie inside the file"}},
    {"HugePacketSize",
     "small",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.scanIndex + 20, 0xFFFFFFF0u); },
     {"the data packet of scan 1 (4294967280 bytes", "does not lie inside the file"}},
    {"EventCountDiffers",
     "small",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.runHeader + 7376, 47); },
     {"the run header lists 47 scan events for 48 scans"}},
    {"CutInScanEvents",
     "small",
     [](QByteArray& b, const Landmarks& at) { b.truncate(int(at.scanEvents) + 3000); },
     {"the scan events (offset 1485274) lie beyond the end of the file"}},
    {"EventWithManyCoefficients",
     "small",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.scanEvents + 4 + 104, 100000); },
     {"cannot understand the scan events at offset 1485274", "the event of scan 1 has 100000 conversion coefficients"}},
    {"EventsOutOfStep",
     "small2",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.scanEvents + 4 + 136 + 96 + 136, 2); },
     {"(format version 66)", "cannot understand the scan events at offset 2297530"}},
    {"UnknownPacketLayout",
     "small2",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.firstPacket + 12, 0x20080); },
     {"cannot understand the data packet of scan 1 at offset 33710", "layout flags 0x20080 are not understood"}},
    {"PacketSectionsTooLong",
     "small",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.secondPacket + 4, 19809); },
     {"the data packet of scan 2", "its sections hold 79236 bytes where the packet has 79232 after its header"}},
    {"ProfileChunkOutsideTheProfile",
     "small2",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.firstPacket + 64, 0xFFFFFF00u); },
     {"the data packet of scan 1", "profile chunk 0", "does not fit the profile's 260711 bins"}},
    {"ProfileChunksOverlap",
     "small2",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.firstPacket + 64 + 12 + 9 * 4, 1617); },
     {"the data packet of scan 1", "profile chunk 1", "does not fit"}},
    {"ProfileWithoutFrequencies",
     "small",
     [](QByteArray& b, const Landmarks& at) { put<double>(b, at.firstPacket + 40, 0.0); },
     {"the data packet of scan 1", "cannot be placed in m/z", "frequencies run from 0"}},
    {"PeakListMiscounted",
     "small",
     [](QByteArray& b, const Landmarks& at) { put<uint32_t>(b, at.firstPacket + 40 + 14887 * 4, 1811); },
     {"the data packet of scan 1", "its peak list of 1811 peaks takes 14480 bytes"}},
};

// Parameterised on DamageCase, so each case runs as its own test.
class FinniganDamagedFile : public testing::TestWithParam<DamageCase> {};

TEST_P(FinniganDamagedFile, EndsWithAnErrorNamingFileVersionAndStructure)
{
    const DamageCase& damage = GetParam();
    // Reads the sample file, damages a copy in memory and writes the copy to a temporary folder.
    const QString original = testsupport::thermoData(QString(damage.file) + ".RAW");
    QByteArray bytes = readAll(original);
    // The landmarks come from the untouched original, so damage that moves or erases a structure
    // still gets the right offsets.
    damage.damage(bytes, landmarksOf(original));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("damaged.RAW");
    writeAll(path, bytes);

    // A profile whose points are not made is checked all the same.
    for (const FinniganProfileUse use : {FinniganProfileUse::Always, FinniganProfileUse::WithoutPeaks}) {
        // Each profile use must fail on its own, with the path and every expected part in its
        // text.
        const std::string error = decodeEverything(path, use);
        ASSERT_FALSE(error.empty()) << "no error for " << damage.name;
        // The error must name the damaged copy's path, not the original's.
        EXPECT_NE(error.find(path.toStdString()), std::string::npos) << error;
        for (const std::string& part : damage.expected)
            EXPECT_NE(error.find(part), std::string::npos) << "'" << part << "' is missing from: " << error;
    }
}

// Each case's name becomes the test name's suffix, so names must stay unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(ThermoFiles, FinniganDamagedFile, testing::ValuesIn(damageCases),
                         [](const testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST(FinniganMissingFile, IsNamedWithTheSystemsReason)
{
    // The path does not exist, so opening it fails and the error quotes the path.
    const std::string error = decodeEverything("/nonexistent/run.raw");
    EXPECT_NE(error.find("cannot open Thermo raw file '/nonexistent/run.raw'"), std::string::npos) << error;
}

// Cut anywhere, a file fails with a FinniganError, unless the cut spares everything the decoder reads
// (small2 keeps 28979 bytes of scan parameters after its scan events).
TEST(FinniganTruncatedFile, FailsCleanlyUnlessNothingReadIsCut)
{
    const QString original = testsupport::thermoData("small2.RAW");
    const QByteArray intact = readAll(original);
    // The scan parameters address marks where the decoder stops reading. Any cut at or past it
    // leaves a file that decodes.
    const uint64_t endOfWhatIsRead = FinniganRawFile(original.toStdString()).runHeader().scanParametersAddress;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("cut.RAW");
    // Cuts are sampled every 61223 bytes starting at 0, which includes the empty file. The full
    // length is never tried, because the loop stops below it.
    for (int size = 0; size < intact.size(); size += 61223) {
        writeAll(path, intact.left(size));
        const std::string error = decodeEverything(path);
        // The error and the cut must agree both ways: a cut before the end of what is read must
        // fail, and a cut at or after it must not.
        EXPECT_EQ(error.empty(), uint64_t(size) >= endOfWhatIsRead) << "cut at " << size << ": " << error;
    }
}

}  // namespace
