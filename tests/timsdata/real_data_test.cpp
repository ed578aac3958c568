// Real timsTOF acquisitions of tests/data/tdf against the vendor library's own values: m/z within
// 0.01 ppm, 1/K0 (no pressure compensation) within 1e-6 relative, raw intensities equal, every peak of
// the vendor export found; and every frame of each acquisition decodes and agrees with its Frames row.
// The largest deviations seen are printed (docs/internals/timsdata.md quotes them).
#include "platform/timsdata/timsdata.h"
#include "support/tdf_reference_data.h"
#include "support/test_support.h"
#include "timsdata_test_support.h"

#include <gtest/gtest.h>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>

using namespace timsdatatest;

namespace {

using testsupport::ppm;
using testsupport::readCsv;
using testsupport::tdfData;

// An open acquisition, closed on every way out of a test.
class OpenAcquisition {
public:
    explicit OpenAcquisition(const QString& path)
        : path_(path), handle_(tims_open_v2(path.toUtf8().constData(), 1, TIMS_GLOBAL_PRESSURE_COMPENSATION))
    {
    }
    ~OpenAcquisition() { tims_close(handle_); }
    uint64_t handle() const { return handle_; }

    QString value(const QString& sql) const { return testsupport::queryValue(path_ + "/analysis.tdf", sql); }
    uint32_t numScans(int64_t frame) const
    {
        return value(QString("SELECT NumScans FROM Frames WHERE Id = %1").arg(frame)).toUInt();
    }

    std::vector<double> mz(int64_t frame, const std::vector<double>& indices) const
    {
        std::vector<double> values(indices.size(), std::nan(""));
        EXPECT_EQ(tims_index_to_mz(handle_, frame, indices.data(), values.data(), uint32_t(indices.size())), 1u)
            << lastError();
        return values;
    }
    std::vector<double> oneOverK0(int64_t frame, uint32_t scans) const
    {
        std::vector<double> numbers(scans), values(scans, std::nan(""));
        for (uint32_t s = 0; s < scans; ++s)
            numbers[s] = s;
        EXPECT_EQ(tims_scannum_to_oneoverk0(handle_, frame, numbers.data(), values.data(), scans), 1u) << lastError();
        return values;
    }

private:
    QString path_;
    uint64_t handle_;
};

struct DecodedPeak {
    double mz;
    uint32_t intensity;
};

}  // namespace

TEST(RealAcquisitions, OpentimsPeaksMatchTheVendorReference)
{
    OpenAcquisition acquisition(tdfData("opentims_test.d"));
    ASSERT_NE(acquisition.handle(), 0u) << lastError();
    // frame, scan, tof, intensity, mz, 1/K0 uncompensated, 1/K0 compensated per frame, time
    const std::vector<QStringList> reference = readCsv(tdfData("opentims_test.reference.csv"));
    ASSERT_EQ(reference.size(), 10u);

    double worstMz = 0.0, worstK0 = 0.0, compensatedOffset = 0.0;
    std::map<int64_t, std::size_t> peaksPerFrame;
    for (const QStringList& row : reference) {
        ASSERT_EQ(row.size(), 8);
        const int64_t frame = row[0].toLongLong();
        const uint32_t scan = row[1].toUInt();
        const uint32_t tof = row[2].toUInt();
        const FrameImage image = readImage(acquisition.handle(), frame, 0, acquisition.numScans(frame));
        ASSERT_EQ(image.error, "");
        ++peaksPerFrame[frame];
        // The decoded peak at the reference's scan and TOF index, with its raw intensity.
        bool found = false;
        for (uint32_t k = 0; k < image.count(scan); ++k) {
            if (image.tof(scan, k) == tof) {
                found = true;
                EXPECT_EQ(image.intensity(scan, k), row[3].toUInt()) << "frame " << frame << " scan " << scan;
            }
        }
        EXPECT_TRUE(found) << "frame " << frame << " scan " << scan << " TOF " << tof;

        const double mz = acquisition.mz(frame, {double(tof)})[0];
        worstMz = std::max(worstMz, ppm(mz, row[4].toDouble()));
        const double k0 = acquisition.oneOverK0(frame, scan + 1)[scan];
        worstK0 = std::max(worstK0, std::fabs(k0 - row[5].toDouble()) / row[5].toDouble());
        compensatedOffset = std::max(compensatedOffset, std::fabs(k0 - row[6].toDouble()) / row[6].toDouble());
    }
    // The reference lists every peak of the two frames.
    for (const auto& frame : peaksPerFrame)
        EXPECT_EQ(
            acquisition.value(QString("SELECT NumPeaks FROM Frames WHERE Id = %1").arg(frame.first)).toULongLong(),
            frame.second);
    EXPECT_LE(worstMz, 0.01);
    EXPECT_LE(worstK0, 1e-6);
    std::cout << "[ measured ] opentims_test: m/z worst " << worstMz << " ppm, 1/K0 worst " << worstK0
              << " relative (pressure-compensated reference differs by up to " << compensatedOffset << ")\n";
}

TEST(RealAcquisitions, DiaPasefRunHasEveryPeakOfTheVendorExport)
{
    OpenAcquisition acquisition(tdfData("mzdata_diaPASEF.d"));
    ASSERT_NE(acquisition.handle(), 0u) << lastError();
    // frame, scan_begin, scan_end, m/z, 1/K0, intensity (scaled by 100 / AccumulationTime)
    const std::vector<QStringList> exported = readCsv(tdfData("mzdata_diaPASEF.vendor-peaks.csv.zst"));
    ASSERT_GT(exported.size(), 290000u);

    // The export's peaks per frame and scan; the scan is the one whose 1/K0 the export gives.
    std::map<int64_t, std::vector<double>> k0ByFrame;
    std::map<std::pair<int64_t, uint32_t>, std::vector<std::pair<double, double>>> exportedByScan;
    std::map<int64_t, std::vector<bool>> exportedScans;
    double worstK0 = 0.0;
    for (const QStringList& row : exported) {
        ASSERT_EQ(row.size(), 6);
        const int64_t frame = row[0].toLongLong();
        std::vector<double>& k0 = k0ByFrame[frame];
        if (k0.empty()) {
            k0 = acquisition.oneOverK0(frame, acquisition.numScans(frame));
            exportedScans[frame].assign(k0.size(), false);
        }
        const uint32_t begin = row[1].toUInt(), end = row[2].toUInt();
        ASSERT_LE(end, k0.size());
        const double value = row[4].toDouble();
        // 1/K0 falls with the scan number.
        const auto nearest = std::min_element(k0.begin() + begin, k0.begin() + end, [&](double a, double b) {
            return std::fabs(a - value) < std::fabs(b - value);
        });
        worstK0 = std::max(worstK0, std::fabs(*nearest - value) / value);
        const uint32_t scan = uint32_t(nearest - k0.begin());
        exportedByScan[{frame, scan}].push_back({row[3].toDouble(), row[5].toDouble()});
        for (uint32_t s = begin; s < end; ++s)
            exportedScans[frame][s] = true;
    }
    ASSERT_EQ(k0ByFrame.size(), 5u);

    double worstMz = 0.0;
    uint64_t matched = 0, decodedTotal = 0, outsideExport = 0, intensityMismatches = 0;
    for (const auto& frameEntry : k0ByFrame) {
        const int64_t frame = frameEntry.first;
        const uint32_t scans = uint32_t(frameEntry.second.size());
        const double accumulation =
            acquisition.value(QString("SELECT AccumulationTime FROM Frames WHERE Id = %1").arg(frame)).toDouble();
        const FrameImage image = readImage(acquisition.handle(), frame, 0, scans);
        ASSERT_EQ(image.error, "");
        for (uint32_t scan = 0; scan < scans; ++scan) {
            const uint32_t count = image.count(scan);
            decodedTotal += count;
            if (!exportedScans[frame][scan]) {
                outsideExport += count;  // scans between diaPASEF windows are not exported
                continue;
            }
            std::vector<double> indices(count);
            for (uint32_t k = 0; k < count; ++k)
                indices[k] = image.tof(scan, k);
            const std::vector<double> mz = acquisition.mz(frame, indices);
            std::vector<std::pair<double, double>> expected = exportedByScan[{frame, scan}];
            std::sort(expected.begin(), expected.end());
            ASSERT_EQ(expected.size(), count) << "frame " << frame << " scan " << scan;
            for (uint32_t k = 0; k < count; ++k) {
                worstMz = std::max(worstMz, ppm(mz[k], expected[k].first));
                const double scaled = std::floor(image.intensity(scan, k) * 100.0 / accumulation + 0.5);
                if (scaled != expected[k].second) {
                    ++intensityMismatches;
                    ADD_FAILURE() << "frame " << frame << " scan " << scan << " m/z " << expected[k].first << ": raw "
                                  << image.intensity(scan, k) << " scales to " << scaled << ", export says "
                                  << expected[k].second;
                }
                ++matched;
            }
        }
    }
    EXPECT_EQ(matched, exported.size());
    EXPECT_EQ(matched + outsideExport, decodedTotal);
    EXPECT_EQ(intensityMismatches, 0u);
    EXPECT_LE(worstMz, 0.01);
    EXPECT_LE(worstK0, 1e-6);
    std::cout << "[ measured ] mzdata_diaPASEF: " << matched << " exported peaks found (" << outsideExport
              << " decoded peaks lie between windows), m/z worst " << worstMz << " ppm, 1/K0 worst " << worstK0
              << " relative\n";
}

// Each acquisition, frame by frame: the image has the frame's scans, and its peak count, summed and
// largest intensities are those of the Frames row (which scales them to 100 ms of accumulation).
TEST(RealAcquisitions, EveryFrameDecodesAndAgreesWithItsFramesRow)
{
    for (const char* name : {"mzmine_lc-tims-ms-pasef-a.d", "mzdata_diaPASEF.d", "opentims_test.d"}) {
        ASSERT_TRUE(QFileInfo(tdfData(name)).isDir()) << name;
        OpenAcquisition acquisition(tdfData(name));
        ASSERT_NE(acquisition.handle(), 0u) << lastError();
        const QStringList rows = testsupport::queryRows(
            tdfData(name) + "/analysis.tdf",
            "SELECT Id, NumScans, NumPeaks, SummedIntensities, MaxIntensity, AccumulationTime FROM Frames ORDER BY Id");
        ASSERT_FALSE(rows.isEmpty()) << name;
        for (const QString& row : rows) {
            const QStringList v = row.split('|');
            const int64_t frame = v[0].toLongLong();
            const FrameImage image = readImage(acquisition.handle(), frame, 0, v[1].toUInt());
            ASSERT_EQ(image.error, "") << name << " frame " << frame;
            uint64_t peaks = 0, sum = 0;
            uint32_t maximum = 0;
            for (uint32_t scan = 0; scan < image.scans; ++scan) {
                for (uint32_t k = 0; k < image.count(scan); ++k) {
                    sum += image.intensity(scan, k);
                    maximum = std::max(maximum, image.intensity(scan, k));
                    if (k > 0) {
                        EXPECT_GT(image.tof(scan, k), image.tof(scan, k - 1)) << name << " frame " << frame;
                    }
                }
                peaks += image.count(scan);
            }
            EXPECT_EQ(peaks, v[2].toULongLong()) << name << " frame " << frame;
            // The row's intensities are on the scale of a 100 ms accumulation (see the vendor export).
            const double scale = 100.0 / v[5].toDouble();
            EXPECT_NEAR(double(sum) * scale, v[3].toDouble(), 1.0) << name << " frame " << frame;
            EXPECT_EQ(std::floor(maximum * scale + 0.5), v[4].toDouble()) << name << " frame " << frame;
        }
    }
}

// The DDA-PASEF run has no vendor peak list, but its Precursors table does: a precursor whose largest
// peak was one TOF position carries exactly that position's m/z, so an m/z scale off by even a
// thousandth of a ppm would match none of them. Every precursor lies near a peak of its parent frame.
TEST(RealAcquisitions, PasefPrecursorsAreFoundAmongTheirParentsPeaks)
{
    const QString path = tdfData("mzmine_lc-tims-ms-pasef-a.d");
    OpenAcquisition acquisition(path);
    ASSERT_NE(acquisition.handle(), 0u) << lastError();
    const QStringList precursors =
        testsupport::queryRows(path + "/analysis.tdf", "SELECT LargestPeakMz, ScanNumber, Parent FROM Precursors");
    ASSERT_EQ(precursors.size(), 62);
    int exact = 0;
    double worstExact = 0.0;
    for (const QString& row : precursors) {
        const QStringList v = row.split('|');
        const double target = v[0].toDouble();
        const int64_t parent = v[2].toLongLong();
        const int apex = int(std::lround(v[1].toDouble()));
        const uint32_t scans = acquisition.numScans(parent);
        const FrameImage image = readImage(acquisition.handle(), parent, 0, scans);
        ASSERT_EQ(image.error, "");
        double nearest = 1e9;
        for (int scan = std::max(0, apex - 15); scan < std::min(int(scans), apex + 16); ++scan) {
            std::vector<double> indices;
            for (uint32_t k = 0; k < image.count(uint32_t(scan)); ++k)
                indices.push_back(image.tof(uint32_t(scan), k));
            for (double mz : acquisition.mz(parent, indices))
                nearest = std::min(nearest, ppm(mz, target));
        }
        EXPECT_LT(nearest, 10.0) << "precursor at m/z " << target << " of frame " << parent;
        if (nearest < 1e-6) {
            ++exact;
            worstExact = std::max(worstExact, nearest);
        }
    }
    EXPECT_GE(exact, 10);
    std::cout << "[ measured ] mzmine PASEF: " << exact << " of " << precursors.size()
              << " precursors equal a decoded peak's m/z, worst " << worstExact << " ppm\n";
}
