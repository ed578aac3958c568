// Frames written by the generator's writer come back exactly through the decoder and the C interface:
// peak counts, TOF indices and raw intensities, the frame image's layout, the size protocol, scan
// ranges, and the calibration the writer stored.
#include "platform/timsdata/tdf_acquisition.h"
#include "platform/timsdata/timsdata.h"
#include "support/test_support.h"
#include "timsdata_test_support.h"
#include "tools/tdf_generator/synthetic_run.h"
#include "tools/tdf_generator/tdf_writer.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

using namespace timsdatatest;

namespace {

// Keeps what was handed to the writer, so tests compare decoded frames against it.
struct WrittenFrame {
    tdfgen::FrameInfo info;
    tdfgen::FramePeaks peaks;
};

// Pairs are (TOF index, intensity). Scans past byScan's size stay empty, so makePeaks(4, {}) gives
// four empty scans.
tdfgen::FramePeaks makePeaks(uint32_t scans, const std::vector<std::vector<std::pair<uint32_t, uint32_t>>>& byScan)
{
    tdfgen::FramePeaks peaks;
    peaks.reset(scans);
    for (uint32_t scan = 0; scan < byScan.size(); ++scan) {
        for (const auto& peak : byScan[scan])
            peaks.addPeak(scan, peak.first, peak.second);
    }
    return peaks;
}

// Each scan gets 0 to 2 * meanPeaks peaks, averaging meanPeaks. The first index is below 1000 and
// later ones grow by 1 to 5000, so indices strictly increase per scan. Intensities run from 1 to
// 3000.
tdfgen::FramePeaks randomPeaks(uint32_t scans, uint32_t meanPeaks, unsigned seed)
{
    std::mt19937 random(seed);
    tdfgen::FramePeaks peaks;
    peaks.reset(scans);
    for (uint32_t scan = 0; scan < scans; ++scan) {
        uint32_t tof = random() % 1000;
        const uint32_t count = random() % (2 * meanPeaks + 1);
        for (uint32_t k = 0; k < count; ++k) {
            tof += 1 + random() % 5000;
            peaks.addPeak(scan, tof, 1 + random() % 3000);
        }
    }
    return peaks;
}

// Frames chosen for the decoder's edges: empty first and middle scans, index 0 and the largest index,
// the largest count, a repeated index, a single scan, no peaks at all, no stored data, and a full-size
// frame of random peaks.
std::vector<WrittenFrame> edgeFrames()
{
    std::vector<WrittenFrame> frames(6);
    // Frame 0 has 7 peaks over 5 scans; the buffer test's size 4 * (5 + 2 * 7) counts them.
    frames[0].peaks = makePeaks(
        5, {{}, {{0, 0xFFFFFFFFu}}, {{7, 1}, {8, 2}, {8, 3}, {1000000, 4}}, {}, {{3, 10}, {4294967294u, 20}}});
    frames[1].peaks = makePeaks(1, {{{12, 5}, {13, 6}, {500000, 7}}});
    frames[2].peaks = makePeaks(4, {});
    frames[3].peaks = makePeaks(7, {});
    // Frame 3 has seven scans but its data is not stored. It must still decode to seven zero
    // counts.
    frames[3].info.storeData = false;
    frames[4].peaks = randomPeaks(900, 50, 7);
    frames[5].peaks = makePeaks(3, {{{100, 1}}, {}, {}});
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i].info.time = 10.0 + double(i);
    return frames;
}

// The frame image a correct decoder gives for scans [begin, end) of `peaks`.
std::vector<uint32_t> expectedImage(const tdfgen::FramePeaks& peaks, uint32_t begin, uint32_t end)
{
    // The count words of the range come first; start skips the peaks of scans before begin. Each
    // scan then adds its indices followed by its intensities. For frame 0, scans 2 to 4 give {4,
    // 0, 7, 8, 8, 1000000, 1, 2, 3, 4}.
    std::vector<uint32_t> image(peaks.peakCounts.begin() + begin, peaks.peakCounts.begin() + end);
    std::size_t start = 0;
    for (uint32_t scan = 0; scan < begin; ++scan)
        start += peaks.peakCounts[scan];
    for (uint32_t scan = begin; scan < end; ++scan) {
        const uint32_t count = peaks.peakCounts[scan];
        image.insert(image.end(), peaks.tofIndices.begin() + start, peaks.tofIndices.begin() + start + count);
        image.insert(image.end(), peaks.intensities.begin() + start, peaks.intensities.begin() + start + count);
        start += count;
    }
    return image;
}

class FrameRoundTrip : public ::testing::Test {
protected:
    // Writes the edge frames into a fresh temporary directory and opens it, once per test. An
    // assert failing here stops the test before its body runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path() + "/edges.d";
        frames_ = edgeFrames();
        tdfgen::TdfWriter writer(path_.toStdString());
        for (const WrittenFrame& frame : frames_)
            writer.addFrame(frame.info, frame.peaks);
        writer.finish();
        handle_ = tims_open_v2(path_.toUtf8().constData(), 1, TIMS_GLOBAL_PRESSURE_COMPENSATION);
        ASSERT_NE(handle_, 0u) << lastError();
    }
    void TearDown() override { tims_close(handle_); }

    QTemporaryDir dir_;
    QString path_;
    std::vector<WrittenFrame> frames_;
    // Stays 0 if opening fails, and TearDown then closes 0, which the errors test shows is
    // harmless.
    uint64_t handle_ = 0;
};

}  // namespace

TEST_F(FrameRoundTrip, EveryFrameDecodesBackExactly)
{
    // Decodes through TdfAcquisition directly, not the C interface. Frame ids start at 1, so
    // frames_[i] is frame i + 1.
    timsdata::TdfAcquisition acquisition(path_.toStdString());
    ASSERT_EQ(acquisition.metadata().frameCount(), frames_.size());
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const tdfgen::FramePeaks& written = frames_[i].peaks;
        const timsdata::DecodedFrame& decoded = acquisition.frame(int64_t(i) + 1);
        EXPECT_EQ(decoded.peakCounts, written.peakCounts) << "frame " << i + 1;
        EXPECT_EQ(decoded.tofIndices, written.tofIndices) << "frame " << i + 1;
        EXPECT_EQ(decoded.intensities, written.intensities) << "frame " << i + 1;
    }
}

TEST_F(FrameRoundTrip, FrameImagesHoldCountsThenIndicesThenIntensitiesPerScan)
{
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const tdfgen::FramePeaks& written = frames_[i].peaks;
        const FrameImage image = readImage(handle_, int64_t(i) + 1, 0, written.scanCount());
        ASSERT_TRUE(image.error.empty()) << image.error;
        EXPECT_EQ(image.words, expectedImage(written, 0, written.scanCount())) << "frame " << i + 1;
    }
    // A range inside a frame: scans 2 and 3 of the first frame.
    const FrameImage range = readImage(handle_, 1, 2, 4);
    ASSERT_TRUE(range.error.empty()) << range.error;
    EXPECT_EQ(range.words, expectedImage(frames_[0].peaks, 2, 4));
    // In the range image, position 0 is the frame's scan 2. It holds 4 peaks, its fourth index is
    // 1000000 and its third intensity is 3.
    ASSERT_EQ(range.count(0), 4u);
    EXPECT_EQ(range.tof(0, 3), 1000000u);
    EXPECT_EQ(range.intensity(0, 2), 3u);
}

TEST_F(FrameRoundTrip, ImageIsWrittenOnlyIntoABufferThatHoldsIt)
{
    // A null buffer asks for the size: 5 count words plus 7 index and intensity pairs, 76 bytes.
    const uint32_t required = tims_read_scans_v2(handle_, 1, 0, 5, nullptr, 0);
    ASSERT_EQ(required, 4u * (5 + 2 * 7));
    // The eight extra bytes of 0xAB show any write past the size given.
    std::vector<uint8_t> buffer(required + 8, 0xAB);
    // One byte short: the size is reported and nothing is written.
    EXPECT_EQ(tims_read_scans_v2(handle_, 1, 0, 5, buffer.data(), required - 1), required);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0xAB; }));
    // Exactly the size: written, and nothing beyond it.
    EXPECT_EQ(tims_read_scans_v2(handle_, 1, 0, 5, buffer.data(), required), required);
    std::vector<uint32_t> words(required / 4);
    std::memcpy(words.data(), buffer.data(), required);
    EXPECT_EQ(words, expectedImage(frames_[0].peaks, 0, 5));
    EXPECT_TRUE(std::all_of(buffer.begin() + required, buffer.end(), [](uint8_t b) { return b == 0xAB; }));
    // A buffer that does not start on a word boundary is fine too.
    std::vector<uint8_t> shifted(required + 1);
    EXPECT_EQ(tims_read_scans_v2(handle_, 1, 0, 5, shifted.data() + 1, required), required);
    EXPECT_EQ(std::memcmp(shifted.data() + 1, buffer.data(), required), 0);
}

TEST_F(FrameRoundTrip, ScanRangesOutsideTheFrameAreErrors)
{
    // A reversed range, a range past frame 1's 5 scans, and a frame missing from the table each
    // fail with 0 and a text.
    EXPECT_EQ(tims_read_scans_v2(handle_, 1, 3, 2, nullptr, 0), 0u);
    EXPECT_EQ(lastError(), "scan_end must be >= scan_begin");
    EXPECT_EQ(tims_read_scans_v2(handle_, 1, 0, 6, nullptr, 0), 0u);
    EXPECT_EQ(lastError(),
              "frame 1 of '" + path_.toStdString() + "/analysis.tdf_bin' has 5 scans; scans up to 6 were asked for");
    EXPECT_EQ(tims_read_scans_v2(handle_, 99, 0, 1, nullptr, 0), 0u);
    EXPECT_EQ(lastError(), "frame 99 is not in the Frames table of '" + path_.toStdString() + "/analysis.tdf'");
    // An empty range is one zero word, so that the size never reads as failure.
    uint32_t word = 0xFFFFFFFFu;
    // The word is preset to all ones, so the zero written shows, and the returned 4 is never
    // mistaken for failure.
    EXPECT_EQ(tims_read_scans_v2(handle_, 1, 3, 3, &word, 4), 4u);
    EXPECT_EQ(word, 0u);
}

// A frame without peaks read first (its peak arrays never held anything, stored or not) gives its zero
// counts; copying its no peaks must not hand memcpy the arrays' null data.
TEST(FrameWithoutPeaks, ReadFirstGivesItsZeroCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The same empty frame is checked with its data stored and not stored.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored ? "stored" : "no data");
        const std::string path = dir.path().toStdString() + (stored ? "/stored.d" : "/none.d");
        {
            // The braces end the writer's lifetime before the acquisition is opened.
            tdfgen::TdfWriter writer(path);
            tdfgen::FrameInfo info;
            info.storeData = stored;
            writer.addFrame(info, makePeaks(4, {}));
            writer.finish();
        }
        const uint64_t handle = tims_open_v2(path.c_str(), 1, TIMS_GLOBAL_PRESSURE_COMPENSATION);
        ASSERT_NE(handle, 0u) << lastError();
        const FrameImage image = readImage(handle, 1, 0, 4);
        tims_close(handle);
        ASSERT_TRUE(image.error.empty()) << image.error;
        // Four zero count words and nothing else.
        EXPECT_EQ(image.words, std::vector<uint32_t>(4, 0u));
    }
}

TEST_F(FrameRoundTrip, ConversionsUseTheStoredCalibration)
{
    // A second writer with default options is created only for its converters. The edges.d writer
    // used the same defaults, and no frames are added to this one.
    tdfgen::TdfWriter reference(dir_.path().toStdString() + "/reference.d");
    // Includes index 0 and the fractional 299999.5, so conversion is not limited to whole indices.
    const std::vector<double> indices = {0.0, 12.0, 150000.0, 299999.5};
    std::vector<double> mz(indices.size(), -1.0);
    ASSERT_EQ(tims_index_to_mz(handle_, 1, indices.data(), mz.data(), uint32_t(indices.size())), 1u) << lastError();
    for (std::size_t i = 0; i < indices.size(); ++i)
        EXPECT_DOUBLE_EQ(mz[i], reference.mzConverter().mz(indices[i]));
    const std::vector<double> scans = {0.0, 1.0, 458.5, 917.0};
    std::vector<double> k0(scans.size(), -1.0);
    ASSERT_EQ(tims_scannum_to_oneoverk0(handle_, 1, scans.data(), k0.data(), uint32_t(scans.size())), 1u)
        << lastError();
    for (std::size_t i = 0; i < scans.size(); ++i)
        EXPECT_DOUBLE_EQ(k0[i], reference.mobilityConverter().oneOverK0(scans[i]));
    // The default writer spans its 1/K0 range over its 918 scans.
    EXPECT_NEAR(k0[0], 1.6, 1e-12);
    EXPECT_NEAR(k0[3], 0.6, 1e-12);
}

TEST(FrameRoundTripFallback, WithoutCalibrationTablesTheRangesAreUsed)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/plain.d";
    tdfgen::TdfWriterOptions options;
    // Without calibration tables, no table name ends in Calibration. The handle then falls back to
    // the acquisition ranges.
    options.calibrationTables = false;
    options.scanCount = 100;
    tdfgen::TdfWriter writer(path, options);
    tdfgen::FramePeaks peaks = randomPeaks(100, 3, 1);
    writer.addFrame(tdfgen::FrameInfo(), peaks);
    writer.finish();
    EXPECT_EQ(testsupport::queryValue(QString::fromStdString(path) + "/analysis.tdf",
                                      "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%Calibration'"),
              "0");

    const uint64_t handle = tims_open_v2(path.c_str(), 1, 1);
    ASSERT_NE(handle, 0u) << lastError();
    // The writer's own converter gives the index for 1700. The handle must map that index to 1700
    // and index 0 to 100.
    const double index[] = {0.0, writer.mzConverter().tofIndex(1700.0)};
    double mz[2] = {};
    ASSERT_EQ(tims_index_to_mz(handle, 1, index, mz, 2), 1u) << lastError();
    EXPECT_NEAR(mz[0], 100.0, 1e-9);
    EXPECT_NEAR(mz[1], 1700.0, 1e-9);
    // Scan 0 and the scan count 100 map to the 1/K0 range's upper and lower ends.
    const double scans[] = {0.0, 100.0};
    double k0[2] = {};
    ASSERT_EQ(tims_scannum_to_oneoverk0(handle, 1, scans, k0, 2), 1u) << lastError();
    EXPECT_DOUBLE_EQ(k0[0], 1.6);
    EXPECT_DOUBLE_EQ(k0[1], 0.6);
    tims_close(handle);
}

// A synthetic run: every frame decodes and agrees with the sums its Frames row was written with, PASEF
// fragments lie inside their precursors' scans, and every precursor is a peak of its parent MS1 frame.
TEST(SyntheticRun, FramesAgreeWithTheirMetadata)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/run.d";
    tdfgen::SyntheticRunSettings settings;
    settings.cycles = 3;
    settings.pasefFramesPerCycle = 2;
    settings.precursorsPerPasefFrame = 3;
    settings.diaFramesPerCycle = 2;
    settings.diaWindowsPerFrame = 3;
    settings.scans = 60;
    settings.peaksPerScan = 8;
    tdfgen::TdfWriterOptions options;
    options.scanCount = settings.scans;
    tdfgen::SyntheticRunSummary summary;
    {
        tdfgen::TdfWriter writer(path.toStdString(), options);
        summary = tdfgen::writeSyntheticRun(settings, writer);
        writer.finish();
    }
    // Each cycle has one frame of type 0 plus 2 and 2 more frames, so 3 * 5 = 15. Precursors are 3
    // cycles * 2 frames * 3 = 18.
    EXPECT_EQ(summary.frames, 3u * (1 + 2 + 2));
    EXPECT_EQ(summary.precursors, 3u * 2 * 3);
    const QString tdf = path + "/analysis.tdf";
    // Three frames of type 0, one per cycle, and six each of types 8 and 9.
    EXPECT_EQ(testsupport::queryRows(tdf, "SELECT MsMsType, COUNT(*) FROM Frames GROUP BY MsMsType"),
              QStringList({"0|3", "8|6", "9|6"}));
    EXPECT_EQ(testsupport::queryValue(tdf, "SELECT COUNT(*) FROM DiaFrameMsMsInfo"), "6");
    EXPECT_EQ(testsupport::queryValue(tdf, "SELECT COUNT(*) FROM DiaFrameMsMsWindows"), "6");

    timsdata::TdfAcquisition acquisition(path.toStdString());
    const QStringList rows = testsupport::queryRows(tdf,
                                                    "SELECT Id, NumPeaks, SummedIntensities, MaxIntensity, "
                                                    "NumScans FROM Frames ORDER BY Id");
    ASSERT_EQ(rows.size(), int(summary.frames));
    uint64_t totalPeaks = 0;
    // Each row's scan count, peak count, intensity sum and maximum must match the decoded frame.
    // The sum is 64-bit, so adding many intensities cannot wrap.
    for (const QString& row : rows) {
        const QStringList v = row.split('|');
        const timsdata::DecodedFrame& frame = acquisition.frame(v[0].toLongLong());
        uint64_t sum = 0;
        uint32_t maximum = 0;
        for (uint32_t intensity : frame.intensities) {
            sum += intensity;
            maximum = std::max(maximum, intensity);
        }
        EXPECT_EQ(frame.scanCount(), v[4].toUInt()) << "frame " << v[0].toStdString();
        EXPECT_EQ(frame.tofIndices.size(), v[1].toULongLong()) << "frame " << v[0].toStdString();
        EXPECT_EQ(sum, v[2].toULongLong()) << "frame " << v[0].toStdString();
        EXPECT_EQ(maximum, v[3].toUInt()) << "frame " << v[0].toStdString();
        totalPeaks += frame.tofIndices.size();
    }
    EXPECT_EQ(totalPeaks, summary.peaks);

    // Joins each PASEF row to its precursor. The rows give the covered scan range in the fragment
    // frame, plus the precursor's m/z, scan and parent frame.
    const QStringList windows = testsupport::queryRows(
        tdf,
        "SELECT Frame, ScanNumBegin, ScanNumEnd, LargestPeakMz, ScanNumber, Parent FROM PasefFrameMsMsInfo "
        "JOIN Precursors ON Precursors.Id = Precursor ORDER BY Frame, ScanNumBegin");
    ASSERT_EQ(windows.size(), int(summary.precursors));
    std::map<int64_t, std::vector<bool>> covered;
    for (const QString& row : windows) {
        const QStringList v = row.split('|');
        std::vector<bool>& scans = covered[v[0].toLongLong()];
        scans.resize(settings.scans, false);
        for (uint32_t scan = v[1].toUInt(); scan < v[2].toUInt(); ++scan)
            scans[scan] = true;
        // The precursor is a peak of the parent frame's scan it was seen at.
        const timsdata::DecodedFrame& parent = acquisition.frame(v[5].toLongLong());
        // ScanNumber may be fractional; it is rounded to the nearest scan of the parent frame.
        const uint32_t apex = uint32_t(std::lround(v[4].toDouble()));
        ASSERT_LT(apex, parent.scanCount());
        const timsdata::TofToMzConverter converter =
            acquisition.metadata().mzConverter(acquisition.metadata().frame(v[5].toLongLong()));
        bool found = false;
        // scanStarts[apex] to scanStarts[apex + 1] are that scan's peaks. One of them must
        // convert, with the parent frame's calibration, to LargestPeakMz within 1e-9.
        for (uint64_t k = parent.scanStarts[apex]; k < parent.scanStarts[apex + 1]; ++k)
            found = found || std::fabs(converter.mz(parent.tofIndices[k]) - v[3].toDouble()) < 1e-9;
        EXPECT_TRUE(found) << "precursor of " << row.toStdString();
    }
    // In each fragment frame, a scan outside every precursor's range must hold no peaks.
    for (const auto& entry : covered) {
        const timsdata::DecodedFrame& frame = acquisition.frame(entry.first);
        for (uint32_t scan = 0; scan < frame.scanCount(); ++scan) {
            if (!entry.second[scan]) {
                EXPECT_EQ(frame.peakCounts[scan], 0u) << "frame " << entry.first << " scan " << scan;
            }
        }
    }
}
