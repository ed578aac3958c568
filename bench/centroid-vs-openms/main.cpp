// ventrel's centroiding side by side with OpenMS's PeakPickerHiRes, in one process on the same
// synthetic profile spectra: Gaussian peaks of known centres on uniform noise, sampled on a regular m/z
// grid. Prints, for both, profile points per second (CPU time of this thread, the two run in
// alternating batches so that the machine's load falls on both alike), centroids found near a true
// peak per true peak, the share of true peaks found at all, and the median |m/z error| of the nearest
// centroid. A centroid counts for a true peak when it lies within two standard deviations of the
// centre; the noise between the peaks gives centroids as well, which are not counted.
//
// ventrel centroids as its readers do (smoothed heights, level 20 % of the apex), both with the weighted
// mean of most readers and the level crossings of the UNIFI reader; OpenMS runs with its defaults
// except signal_to_noise = 0 (no noise estimation, as ventrel does none).
//
// usage: bench_centroid-vs-openms [SPECTRA (default 2000)]
#include "model/spectrum.h"
#include "processing/centroiding.h"

#include <OpenMS/KERNEL/MSSpectrum.h>
#include <OpenMS/TRANSFORMATIONS/RAW2PEAK/PeakPickerHiRes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace {

constexpr double kFirstMz = 300.0;
constexpr double kSpacing = 0.002;
constexpr int kGridPoints = 12000;  // 24 m/z units
constexpr int kPeaks = 40;
constexpr double kNoise = 20.0;  // uniform noise 0 … kNoise under every point

struct TruePeak {
    double centre;
    double sigma;
};

struct Input {
    std::vector<TruePeak> peaks;  // ascending centre
    nolda::Spectrum ventrel;
    OpenMS::MSSpectrum openms;
};

Input makeInput(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Input input;
    for (int p = 0; p < kPeaks; ++p) {
        const double centre = kFirstMz + 0.1 + unit(random) * (kGridPoints * kSpacing - 0.2);
        const double sigma = 0.003 + unit(random) * 0.006;  // 3 to 9 grid steps
        input.peaks.push_back({centre, sigma});
    }
    std::sort(input.peaks.begin(), input.peaks.end(),
              [](const TruePeak& a, const TruePeak& b) { return a.centre < b.centre; });
    std::vector<double> heights(kPeaks);
    for (double& height : heights)
        height = std::exp(std::log(500.0) + unit(random) * (std::log(50000.0) - std::log(500.0)));

    input.ventrel.reserve(kGridPoints);
    input.openms.reserve(kGridPoints);
    for (int i = 0; i < kGridPoints; ++i) {
        const double mz = kFirstMz + i * kSpacing;
        double signal = unit(random) * kNoise;
        for (int p = 0; p < kPeaks; ++p) {
            const double d = (mz - input.peaks[p].centre) / input.peaks[p].sigma;
            if (std::fabs(d) < 8.0)
                signal += heights[p] * std::exp(-0.5 * d * d);
        }
        input.ventrel.append(mz, static_cast<float>(signal));
        input.openms.push_back(OpenMS::Peak1D(mz, static_cast<float>(signal)));
    }
    return input;
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Quality {
    uint64_t truePeaks = 0;
    uint64_t truePeaksFound = 0;
    uint64_t centroidsNearPeaks = 0;
    std::vector<double> errors;  // |m/z error| of the nearest centroid, per true peak found

    // `mzs` ascending.
    void score(const std::vector<TruePeak>& peaks, const std::vector<double>& mzs)
    {
        for (const TruePeak& peak : peaks) {
            ++truePeaks;
            const double low = peak.centre - 2.0 * peak.sigma;
            const double high = peak.centre + 2.0 * peak.sigma;
            double nearest = HUGE_VAL;
            for (auto it = std::lower_bound(mzs.begin(), mzs.end(), low); it != mzs.end() && *it <= high; ++it) {
                ++centroidsNearPeaks;
                nearest = std::min(nearest, std::fabs(*it - peak.centre));
            }
            if (nearest != HUGE_VAL) {
                ++truePeaksFound;
                errors.push_back(nearest);
            }
        }
    }

    double medianError()
    {
        if (errors.empty())
            return NAN;
        std::nth_element(errors.begin(), errors.begin() + errors.size() / 2, errors.end());
        return errors[errors.size() / 2];
    }
};

struct Side {
    double seconds = 0.0;
    uint64_t points = 0;
    Quality quality;
};

void report(const char* name, Side& side)
{
    const double median = side.quality.medianError();
    std::printf("  %-26s %12.1f %12.3f %12.1f %% %14.2e\n", name, side.points / side.seconds / 1e6,
                double(side.quality.centroidsNearPeaks) / side.quality.truePeaks,
                100.0 * side.quality.truePeaksFound / side.quality.truePeaks, median);
}

}  // namespace

int main(int argc, char** argv)
{
    const long spectra = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 2000;
    if (spectra <= 0) {
        std::fprintf(stderr, "usage: %s [SPECTRA]\n", argv[0]);
        return 2;
    }
    OpenMS::PeakPickerHiRes picker;
    OpenMS::Param parameters = picker.getParameters();
    parameters.setValue("signal_to_noise", 0.0);
    picker.setParameters(parameters);

    // ventrel's two ways to place a centroid: the weighted mean most readers use, and the area between
    // the crossings of the 20 % level that the UNIFI reader uses.
    nolda::Spectrum centroids;
    std::vector<double> mzs;
    auto ventrelCentroids = [&](bool interpolatedBounds) {
        return [&, interpolatedBounds](const Input& input, bool keep) {
            orvo::centroid(input.ventrel, centroids, true, interpolatedBounds, 20.0);
            if (keep) {
                mzs.clear();
                for (const nolda::SpectrumPoint& point : centroids)
                    mzs.push_back(point.mz);
            }
        };
    };
    OpenMS::MSSpectrum picked;
    auto openmsCentroids = [&](const Input& input, bool keep) {
        picker.pick(input.openms, picked);
        if (keep) {
            mzs.clear();
            for (const OpenMS::Peak1D& peak : picked)
                mzs.push_back(peak.getMZ());
            std::sort(mzs.begin(), mzs.end());
        }
    };
    struct Method {
        const char* name;
        std::function<void(const Input&, bool)> run;
        Side side;
    };
    Method methods[] = {{"ventrel, weighted mean", ventrelCentroids(false), {}},
                        {"ventrel, level crossings", ventrelCentroids(true), {}},
                        {"OpenMS PeakPickerHiRes", openmsCentroids, {}}};

    std::mt19937_64 random(2024);
    constexpr long kBatch = 50;
    std::vector<Input> batch;
    for (long done = 0; done < spectra; done += kBatch) {
        batch.clear();
        for (long i = 0; i < std::min(kBatch, spectra - done); ++i)
            batch.push_back(makeInput(random));
        for (Method& method : methods) {
            const double start = threadCpuSeconds();
            for (const Input& input : batch)
                method.run(input, false);
            method.side.seconds += threadCpuSeconds() - start;
            // Scored outside the timing, once more per spectrum.
            for (const Input& input : batch) {
                method.run(input, true);
                method.side.quality.score(input.peaks, mzs);
                method.side.points += input.ventrel.size();
            }
        }
    }

    std::printf("centroid-vs-openms benchmark: %ld profile spectra of %d points, %d Gaussian peaks each on noise\n",
                spectra, kGridPoints, kPeaks);
    std::printf("  %-26s %12s %12s %14s %14s\n", "", "Mpoints/s", "found/peak", "peaks found", "median |dm/z|");
    for (Method& method : methods)
        report(method.name, method.side);
    // The target asks for the throughput at an m/z error no larger than OpenMS's: the level crossings.
    Side& ventrel = methods[1].side;
    Side& openms = methods[2].side;
    const double ventrelError = ventrel.quality.medianError();
    const double openmsError = openms.quality.medianError();
    std::printf("centroid-vs-openms: measured level crossings %.1f Mpoints/s, median m/z error %.2e\n",
                ventrel.points / ventrel.seconds / 1e6, ventrelError);
    std::printf("centroid-vs-openms: reference OpenMS %.1f Mpoints/s, median m/z error %.2e\n",
                openms.points / openms.seconds / 1e6, openmsError);
    std::printf("centroid-vs-openms: condition m/z error no larger than OpenMS's %s\n",
                ventrelError <= openmsError ? "holds" : "does not hold");
    std::printf("centroid-vs-openms: ratio %.2f (target >= 3)\n",
                (ventrel.points / ventrel.seconds) / (openms.points / openms.seconds));
    return 0;
}
