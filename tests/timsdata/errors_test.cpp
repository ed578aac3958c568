// Failures give error texts that name the file and the bad value, never a crash: acquisitions that
// cannot be opened, frames that are truncated or corrupt, calibration that is missing, and misuse of
// the C interface.
#include "platform/timsdata/timsdata.h"
#include "support/test_support.h"
#include "timsdata_test_support.h"
#include "tools/tdf_generator/tdf_writer.h"

#include <gtest/gtest.h>
#include <zstd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <random>

using namespace timsdatatest;

namespace {

// The scan count of every frame writeGoodAcquisition writes. frameError reads exactly this many
// scans, and the literal 20 in the crafted blocks and the expected texts must match it.
const uint32_t scansPerFrame = 20;

// Three frames of random peaks; frame 2 is the one the cases break.
QString writeGoodAcquisition(const QString& path)
{
    tdfgen::TdfWriter writer(path.toStdString());
    // The fixed seed makes every call write the same peaks, so each case starts from identical
    // bytes.
    std::mt19937 random(3);
    for (int frame = 0; frame < 3; ++frame) {
        tdfgen::FramePeaks peaks;
        peaks.reset(scansPerFrame);
        for (uint32_t scan = 0; scan < scansPerFrame; ++scan) {
            // Each scan gets 0 to 5 peaks. The TOF index restarts from 1000 per scan and grows by
            // 1 to 9000 per peak, so indices within a scan strictly increase. Intensities run from
            // 10 to 509.
            uint32_t tof = 1000;
            for (uint32_t k = random() % 6; k > 0; --k)
                peaks.addPeak(scan, tof += 1 + random() % 9000, 10 + random() % 500);
        }
        tdfgen::FrameInfo info;
        info.time = frame;
        writer.addFrame(info, peaks);
    }
    writer.finish();
    return path;
}

// A frame's TimsId is its byte offset in analysis.tdf_bin, as the offset texts below show. Cases
// use it to aim their edits at frame 2's block.
uint64_t frameOffset(const QString& path, int frame)
{
    return testsupport::queryValue(path + "/analysis.tdf",
                                   QString("SELECT TimsId FROM Frames WHERE Id = %1").arg(frame))
        .toULongLong();
}

// A block holding `words` as the instrument stores them (byte planes, zstd), with or without the zstd
// content size.
std::vector<uint8_t> craftBlock(const std::vector<uint32_t>& words, uint32_t headerScans, bool contentSize = true)
{
    // Plane b holds byte b of every word, least significant first. For example, words {0x0102,
    // 0x03} give the planes [02 03][01 00][00 00][00 00].
    const std::size_t n = words.size();
    std::vector<uint8_t> planes(4 * n);
    for (std::size_t i = 0; i < n; ++i) {
        for (int b = 0; b < 4; ++b)
            planes[b * n + i] = uint8_t(words[i] >> (8 * b));
    }
    // Eight bytes are left for the header and ZSTD_compressBound room for the data, so
    // ZSTD_compress2 cannot run out of space. The vector is cut to the real size afterwards.
    std::vector<uint8_t> block(8 + ZSTD_compressBound(planes.size()));
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // With the flag at 0, the zstd frame does not state its decompressed size. The no-content-size
    // cases and DataWithoutContentSizeDecodes depend on this.
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, contentSize ? 1 : 0);
    const std::size_t size = ZSTD_compress2(context, block.data() + 8, block.size() - 8, planes.data(), planes.size());
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(size))
        throw std::runtime_error("zstd failed");
    block.resize(8 + size);
    // The header is written after compression because its first word is the whole block's length,
    // header included. The second word is the block's scan count; both are little-endian.
    const uint32_t length = uint32_t(block.size());
    for (int b = 0; b < 4; ++b) {
        block[b] = uint8_t(length >> (8 * b));
        block[4 + b] = uint8_t(headerScans >> (8 * b));
    }
    return block;
}

// Puts `block` at the end of analysis.tdf_bin as frame 2 with `peaks` peaks and `scans` scans.
void replaceFrameTwo(const QString& path, const std::vector<uint8_t>& block, uint32_t scans, uint64_t peaks)
{
    // The new block goes at the old file size, so every byte before it, including frames 1 and 3,
    // keeps its offset. Frame 2's old block stays in the file with nothing pointing at it.
    const QString bin = path + "/analysis.tdf_bin";
    const uint64_t end = QFileInfo(bin).size();
    overwriteBytes(bin, end, block);
    executeSql(path, QString("UPDATE Frames SET TimsId = %1, NumScans = %2, NumPeaks = %3 WHERE Id = 2")
                         .arg(end)
                         .arg(scans)
                         .arg(peaks));
}

// Reads frame `frame` in a fresh handle: the error text, or "" when it reads.
std::string frameError(const QString& path, int64_t frame)
{
    // The third argument is the pressure compensation strategy, as the open-failure cases show. A
    // fresh handle per call means each read starts on a handle that has read nothing.
    const uint64_t handle = tims_open_v2(path.toUtf8().constData(), 1, 1);
    if (handle == 0)
        return "open failed: " + lastError();
    const FrameImage image = readImage(handle, frame, 0, scansPerFrame);
    tims_close(handle);
    return image.error;
}

}  // namespace

TEST(TimsdataErrors, AcquisitionsThatCannotBeOpenedSayWhy)
{
    QTemporaryDir dir;
    const QString good = writeGoodAcquisition(dir.path() + "/good.d");
    const struct {
        const char* name;
        std::function<QString()> prepare;  // gives the directory to open
        std::string expected;              // with %DIR% for the directory
        // Passed as tims_open_v2's third argument. 3 is outside the known 0 to 2, which fails even
        // on the good acquisition.
        uint32_t strategy;
    } cases[] = {
        {"missing directory", [&] { return dir.path() + "/absent.d"; },
         "cannot open '%DIR%/analysis.tdf': No such file or directory", 1},
        {"missing frame file",
         [&] {
             const QString path = writeGoodAcquisition(dir.path() + "/nobin.d");
             QFile::remove(path + "/analysis.tdf_bin");
             return path;
         },
         "cannot open '%DIR%/analysis.tdf_bin': No such file or directory", 1},
        {"metadata not a database",
         [&] {
             const QString path = dir.path() + "/text.d";
             testsupport::writeTextFile(path + "/analysis.tdf", "this is not SQLite\n");
             return path;
         },
         "cannot read '%DIR%/analysis.tdf': file is not a database", 1},
        {"LZF compression",
         [&] {
             const QString path = writeGoodAcquisition(dir.path() + "/lzf.d");
             executeSql(path, "UPDATE GlobalMetadata SET Value = '1' WHERE Key = 'TimsCompressionType'");
             return path;
         },
         "'%DIR%/analysis.tdf' uses TimsCompressionType 1, which is not supported (only type 2, zstd)", 1},
        {"compression not stated",
         [&] {
             const QString path = writeGoodAcquisition(dir.path() + "/nocompression.d");
             executeSql(path, "DELETE FROM GlobalMetadata WHERE Key = 'TimsCompressionType'");
             return path;
         },
         "'%DIR%/analysis.tdf' does not say how its frames are compressed (no TimsCompressionType in GlobalMetadata)",
         1},
        {"no Frames table",
         [&] {
             const QString path = writeGoodAcquisition(dir.path() + "/noframes.d");
             executeSql(path, "DROP TABLE Frames");
             return path;
         },
         "cannot read '%DIR%/analysis.tdf': no such table: Frames", 1},
        {"unknown pressure compensation", [&] { return good; },
         "unknown pressure compensation strategy 3 for '%DIR%' (0, 1 and 2 are known)", 3},
    };
    for (const auto& testCase : cases) {
        const QString path = testCase.prepare();
        EXPECT_EQ(tims_open_v2(path.toUtf8().constData(), 1, testCase.strategy), 0u) << testCase.name;
        std::string expected = testCase.expected;
        // Every expected text holds exactly one %DIR%. Without one, find gives npos and replace
        // throws std::out_of_range.
        expected.replace(expected.find("%DIR%"), 5, path.toStdString());
        EXPECT_EQ(lastError().substr(0, expected.size()), expected) << testCase.name;
    }
    // A null path fails before any file is touched, with a text of its own.
    EXPECT_EQ(tims_open_v2(nullptr, 1, 1), 0u);
    EXPECT_EQ(lastError(), "no acquisition directory given (null path)");
}

TEST(TimsdataErrors, BrokenFramesGiveErrorTextsThatNameFileFrameAndValue)
{
    QTemporaryDir dir;
    // Gives each case its own directory, so no edit carries over to the next case.
    int serial = 0;
    const struct {
        const char* name;
        std::function<void(const QString& path, uint64_t offset)> breakIt;
        std::string expected;  // %BIN% stands for the frame file, %OFF% for frame 2's offset
    } cases[] = {
        {"cut inside the block", [](const QString& p, uint64_t o) { truncateFile(p + "/analysis.tdf_bin", o + 20); },
         "frame 2 of '%BIN%' is truncated: its block of "},
        {"cut inside the header", [](const QString& p, uint64_t o) { truncateFile(p + "/analysis.tdf_bin", o + 4); },
         "frame 2 of '%BIN%' is truncated: its block header at offset %OFF% lies beyond the end of the file"},
        {"offset beyond the file",
         [](const QString& p, uint64_t) { executeSql(p, "UPDATE Frames SET TimsId = 99999999 WHERE Id = 2"); },
         "frame 2 of '%BIN%' is truncated: its block header at offset 99999999 lies beyond the end of the file"},
        {"negative offset",
         [](const QString& p, uint64_t) { executeSql(p, "UPDATE Frames SET TimsId = -5 WHERE Id = 2"); },
         "frame 2 of '%BIN%': TimsId -5 is not a byte offset"},
        {"length below the header",
         [](const QString& p, uint64_t o) {
             // A length word of 7 is shorter than the 8 header bytes the length includes.
             overwriteBytes(p + "/analysis.tdf_bin", o, {7, 0, 0, 0});
         },
         "frame 2 of '%BIN%' is corrupt: block length 7 at offset %OFF% is shorter than its own 8-byte header"},
        {"scan count of the block",
         [](const QString& p, uint64_t o) {
             // Bytes 4 to 7 of the block are its scan count; 21 disagrees with the table's 20.
             overwriteBytes(p + "/analysis.tdf_bin", o + 4, {21, 0, 0, 0});
         },
         "frame 2 of '%BIN%' is corrupt: its block holds 21 scans where the Frames table says 20"},
        {"not zstd",
         [](const QString& p, uint64_t o) {
             // Bytes from 8 on are the zstd data. Overwriting its first bytes means it no longer
             // starts as a zstd frame.
             overwriteBytes(p + "/analysis.tdf_bin", o + 8, {1, 2, 3, 4, 5, 6});
         },
         "frame 2 of '%BIN%' is corrupt: its data is not a zstd frame"},
        {"peak count of the table",
         [](const QString& p, uint64_t) { executeSql(p, "UPDATE Frames SET NumPeaks = NumPeaks + 1 WHERE Id = 2"); },
         "frame 2 of '%BIN%' is corrupt: it decompresses to "},
        {"odd count word",
         [](const QString& p, uint64_t) {
             // The data layout these cases build: word 0 is the scan count. Words 1 to 19 are the
             // value counts of scans 0 to 18, two values per peak, and the last scan takes the
             // peaks that remain. Then come (TOF delta, intensity) pairs, where a scan's first
             // index is delta - 1.
             std::vector<uint32_t> words(20 + 2, 0);
             words[0] = 20;
             words[1] = 1;  // half a peak
             replaceFrameTwo(p, craftBlock(words, 20), 20, 1);
         },
         "frame 2 of '%BIN%' is corrupt: scan 0 declares 1 values where 1 peaks remain of 1"},
        {"counts beyond the peaks",
         [](const QString& p, uint64_t) {
             // A count of 4 values asks for two peaks where NumPeaks gives the frame one.
             std::vector<uint32_t> words(20 + 2, 0);
             words[0] = 20;
             words[1] = 4;  // two peaks where the frame has one
             replaceFrameTwo(p, craftBlock(words, 20), 20, 1);
         },
         "frame 2 of '%BIN%' is corrupt: scan 0 declares 4 values where 1 peaks remain of 1"},
        {"index before the first",
         [](const QString& p, uint64_t) {
             // All nineteen counts are 0, so the single peak falls to the last scan, 19.
             std::vector<uint32_t> words(20 + 2, 0);
             words[0] = 20;
             words[20] = 0;  // delta 0 for a scan's first peak: index -1
             words[21] = 5;
             replaceFrameTwo(p, craftBlock(words, 20), 20, 1);
         },
         "frame 2 of '%BIN%' is corrupt: peak 0 of scan 19 has the TOF index -1"},
        {"scan count of the data",
         [](const QString& p, uint64_t) {
             // Twenty words with no peaks: the size fits, but the scan count word says 19.
             std::vector<uint32_t> words(20, 0);
             words[0] = 19;
             replaceFrameTwo(p, craftBlock(words, 20), 20, 0);
         },
         "frame 2 of '%BIN%' is corrupt: its data starts with a scan count of 19 where the Frames table says 20"},
        {"short data without content size",
         [](const QString& p, uint64_t) {
             // Twenty words are 80 bytes, but 20 scans and 3 peaks need (20 + 2 * 3) * 4 = 104.
             std::vector<uint32_t> words(20, 0);
             words[0] = 20;
             replaceFrameTwo(p, craftBlock(words, 20, false), 20, 3);
         },
         "frame 2 of '%BIN%' is corrupt: it decompresses to 80 bytes where 20 scans and 3 peaks need 104"},
        {"long data without content size",
         [](const QString& p, uint64_t) {
             // Twenty-two words are 88 bytes, but 0 peaks leave room for only 80. zstd itself
             // reports the overflow.
             std::vector<uint32_t> words(20 + 2, 0);
             words[0] = 20;
             replaceFrameTwo(p, craftBlock(words, 20, false), 20, 0);
         },
         "frame 2 of '%BIN%' is corrupt: zstd reports 'Destination buffer is too small' for 20 scans and 0 peaks"},
        // Counts no data could hold are refused before anything is allocated for them.
        {"peaks far beyond the data without content size",
         [](const QString& p, uint64_t) {
             // Twenty million peaks would need (20 + 40,000,000) * 4 bytes. The data is far
             // smaller than that, so the count is refused before such a buffer exists.
             std::vector<uint32_t> words(20 + 2, 0);
             words[0] = 20;
             replaceFrameTwo(p, craftBlock(words, 20, false), 20, 20'000'000);
         },
         "frame 2 of '%BIN%' is corrupt: it decompresses to at most "},
        {"frame image beyond the cap",
         [](const QString& p, uint64_t) { executeSql(p, "UPDATE Frames SET NumPeaks = 40000000 WHERE Id = 2"); },
         "frame 2 of '%BIN%': 20 scans with 40000000 peaks exceed the 256 MiB this library decodes per frame"},
        {"scan count beyond the cap",
         [](const QString& p, uint64_t) { executeSql(p, "UPDATE Frames SET NumScans = 200000 WHERE Id = 2"); },
         "frame 2 of '%TDF%' has NumScans 200000 (from 0 to 100000 are read)"},
    };
    for (const auto& testCase : cases) {
        const QString path = writeGoodAcquisition(dir.path() + QString("/case%1.d").arg(++serial));
        // The offset is read before breakIt, since some cases change TimsId. %OFF% stands for the
        // original offset.
        const uint64_t offset = frameOffset(path, 2);
        testCase.breakIt(path, offset);
        std::string expected = testCase.expected;
        if (expected.find("%BIN%") != std::string::npos)
            expected.replace(expected.find("%BIN%"), 5, path.toStdString() + "/analysis.tdf_bin");
        if (expected.find("%TDF%") != std::string::npos)
            expected.replace(expected.find("%TDF%"), 5, path.toStdString() + "/analysis.tdf");
        if (expected.find("%OFF%") != std::string::npos)
            expected.replace(expected.find("%OFF%"), 5, std::to_string(offset));
        const std::string error = frameError(path, 2);
        // Only the prefix is compared, because some expected texts stop before their variable
        // parts.
        EXPECT_EQ(error.substr(0, expected.size()), expected) << testCase.name << ": " << error;
        // The frame before the broken one still reads.
        EXPECT_EQ(frameError(path, 1), "") << testCase.name;
    }
}

TEST(TimsdataErrors, DataWithoutContentSizeDecodes)
{
    // Some acquisitions leave the content size out of their zstd frames; the Frames table sizes them.
    QTemporaryDir dir;
    const QString path = writeGoodAcquisition(dir.path() + "/nosize.d");
    // Scan 18's count word is 2 values, that is one peak. Delta 42 gives TOF index 41 and
    // intensity 7, and scan 19 gets no peaks. NumPeaks 1 and 20 scans size the 88-byte output.
    std::vector<uint32_t> words(20 + 2, 0);
    words[0] = 20;
    words[19] = 2;   // scan 18: one peak
    words[20] = 42;  // TOF index 41
    words[21] = 7;
    replaceFrameTwo(path, craftBlock(words, 20, false), 20, 1);
    const uint64_t handle = tims_open_v2(path.toUtf8().constData(), 1, 1);
    ASSERT_NE(handle, 0u) << lastError();
    const FrameImage image = readImage(handle, 2, 0, 20);
    tims_close(handle);
    ASSERT_EQ(image.error, "");
    // 20 count words, then one index and one intensity.
    ASSERT_EQ(image.words.size(), 22u);
    EXPECT_EQ(image.count(18), 1u);
    EXPECT_EQ(image.tof(18, 0), 41u);
    EXPECT_EQ(image.intensity(18, 0), 7u);
}

// Every way of cutting or scrambling a frame's block gives either a frame or an error text; the other
// frames are unaffected.
TEST(TimsdataErrors, CutOrScrambledBlocksNeverCrash)
{
    QTemporaryDir dir;
    const QString path = writeGoodAcquisition(dir.path() + "/fuzz.d");
    const QString bin = path + "/analysis.tdf_bin";
    const std::vector<uint8_t> original = readBytes(bin);
    // Frame 2's block runs up to frame 3's offset. The assert checks that frame 3 lies after frame
    // 2 in the file.
    const uint64_t begin = frameOffset(path, 2);
    const uint64_t end = frameOffset(path, 3);
    ASSERT_LT(begin, end);
    int errors = 0;
    // Each position is flipped alone on the original bytes. XOR with 0x5A changes four bits of
    // that byte.
    for (uint64_t position = begin; position < end; ++position) {
        std::vector<uint8_t> scrambled = original;
        scrambled[position] ^= 0x5A;
        // The whole file is rewritten, which also undoes the previous position's change.
        overwriteBytes(bin, 0, scrambled);
        const std::string error = frameError(path, 2);
        errors += error.empty() ? 0 : 1;
        if (!error.empty()) {
            // Any error must name frame 2 and the frame file. Frame 3, past the changed range,
            // must keep reading.
            EXPECT_NE(error.find("frame 2 of '" + bin.toStdString() + "'"), std::string::npos) << error;
        }
        EXPECT_EQ(frameError(path, 3), "") << "byte " << position;
    }
    // The original bytes are restored before the truncation pass.
    overwriteBytes(bin, 0, original);
    // Every size from the block's start up to frame 3's offset cuts frame 2's block. Frame 2 must
    // then fail, while frame 1, before it, reads.
    for (uint64_t size = begin; size < end; ++size) {
        truncateFile(bin, size);
        EXPECT_NE(frameError(path, 2), "") << "cut at " << size;
        EXPECT_EQ(frameError(path, 1), "") << "cut at " << size;
    }
    // Scrambled headers and zstd structures are caught (a scrambled intensity byte decodes to another
    // intensity, so not every change is an error).
    EXPECT_GT(errors, 0);
}

TEST(TimsdataErrors, MissingCalibrationIsAnErrorOfTheConversion)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        const char* sql;
        bool mz;               // which conversion fails
        std::string expected;  // after the "'<analysis.tdf>', frame 2" prefix
    } cases[] = {
        {"m/z row", "UPDATE Frames SET MzCalibration = 7 WHERE Id = 2", true, ": MzCalibration 7 does not exist"},
        {"mobility row", "UPDATE Frames SET TimsCalibration = 4 WHERE Id = 2", false,
         ": TimsCalibration 4 does not exist"},
        {"m/z model", "UPDATE MzCalibration SET ModelType = 5", true,
         ", MzCalibration 1: unsupported m/z calibration model type 5 (1 and 2 are known)"},
        {"no tables and no ranges",
         "DROP TABLE MzCalibration; DELETE FROM GlobalMetadata WHERE Key = 'MzAcqRangeLower'", true,
         "' has no MzAcqRangeLower in GlobalMetadata"},
        {"range not a number",
         "DROP TABLE TimsCalibration; UPDATE GlobalMetadata SET Value = 'low' WHERE Key = 'OneOverK0AcqRangeLower'",
         false, "': GlobalMetadata OneOverK0AcqRangeLower is not a number ('low')"},
    };
    int serial = 0;
    for (const auto& testCase : cases) {
        const QString path = writeGoodAcquisition(dir.path() + QString("/calibration%1.d").arg(++serial));
        executeSql(path, testCase.sql);
        const uint64_t handle = tims_open_v2(path.toUtf8().constData(), 1, 1);
        ASSERT_NE(handle, 0u) << lastError();
        // Outputs are preset to -1. Only the result and the text are checked here, not what lands
        // in out.
        const double in[] = {100.0, 200.0};
        double out[] = {-1.0, -1.0};
        const uint32_t result =
            testCase.mz ? tims_index_to_mz(handle, 2, in, out, 2) : tims_scannum_to_oneoverk0(handle, 2, in, out, 2);
        EXPECT_EQ(result, 0u) << testCase.name;
        const std::string error = lastError();
        const std::string tdf = "'" + path.toStdString() + "/analysis.tdf";
        // An expected text starting with a quote follows the path directly, for problems of the
        // acquisition as a whole. The others follow "', frame 2".
        const std::string expected =
            testCase.expected[0] == '\'' ? tdf + testCase.expected : tdf + "', frame 2" + testCase.expected;
        EXPECT_EQ(error, expected) << testCase.name;
        // Frame 1 still converts when only frame 2's reference is broken.
        if (QString(testCase.sql).contains("Id = 2")) {
            EXPECT_EQ(testCase.mz ? tims_index_to_mz(handle, 1, in, out, 2)
                                  : tims_scannum_to_oneoverk0(handle, 1, in, out, 2),
                      1u)
                << testCase.name;
        }
        tims_close(handle);
    }
}

TEST(TimsdataErrors, MisuseOfTheInterfaceIsReported)
{
    // 12345 was never returned by tims_open_v2, and 0 is never a valid handle. Both fail with the
    // handle named.
    EXPECT_EQ(tims_read_scans_v2(12345, 1, 0, 1, nullptr, 0), 0u);
    EXPECT_EQ(lastError(), "invalid timsdata handle 12345 (not open)");
    const double index = 1.0;
    double mz = 0.0;
    EXPECT_EQ(tims_index_to_mz(0, 1, &index, &mz, 1), 0u);
    EXPECT_EQ(lastError(), "invalid timsdata handle 0 (not open)");

    QTemporaryDir dir;
    const QString path = writeGoodAcquisition(dir.path() + "/misuse.d");
    // Opened with strategy 0 this time; the argument before it is 0 as well.
    const uint64_t handle = tims_open_v2(path.toUtf8().constData(), 0, 0);
    ASSERT_NE(handle, 0u) << lastError();
    // A null input array with a nonzero count is refused with the count named.
    EXPECT_EQ(tims_index_to_mz(handle, 1, nullptr, &mz, 1), 0u);
    EXPECT_EQ(lastError(), "null array passed for 1 values");
    // A count of 0 succeeds with 1 even with both arrays null.
    EXPECT_EQ(tims_scannum_to_oneoverk0(handle, 1, nullptr, nullptr, 0), 1u);  // nothing to convert
    tims_close(handle);
    tims_close(handle);  // closing twice, or closing 0, is harmless
    tims_close(0);
    // After the double close the handle is no longer open, so the read fails. This sets the
    // invalid-handle text the protocol check below uses.
    EXPECT_EQ(tims_read_scans_v2(handle, 1, 0, 1, nullptr, 0), 0u);

    // The error text protocol: the needed size first, then a copy cut to the buffer.
    const std::string full = lastError();
    // A null buffer gives the size needed, which counts the terminating zero: full.size() + 1.
    const uint32_t needed = tims_get_last_error_string(nullptr, 0);
    EXPECT_EQ(needed, full.size() + 1);
    // A 6-byte buffer filled with 'x' holds 5 characters and a zero. Reading it as a C string
    // shows the zero was written.
    char small[6];
    std::memset(small, 'x', sizeof small);
    // The needed size is returned even when the copy is cut short.
    EXPECT_EQ(tims_get_last_error_string(small, sizeof small), needed);
    EXPECT_EQ(std::string(small), full.substr(0, 5));
}
