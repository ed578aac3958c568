// Centroiding throughput and linearity: centroids N synthetic profile spectra, then 4·N, and prints
// profile points per second for both and the ratio 4·time(N) / time(4·N) (1.0 = perfectly linear).
//
// Each spectrum is a few thousand points on a 0.01 m/z grid with a few wide gaps (as in profile data
// written without its empty stretches), carrying Gaussian peaks of varied width and height on uniform
// noise. Spectra are made in batches outside the timed part; only the calls to centroid are timed, in
// CPU time of the thread (wall-clock time is printed beside it).
//
// usage: bench_centroid [SPECTRA (default 20000)]
#include "model/spectrum.h"
#include "model/spectrum_map.h"
#include "processing/centroiding.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Small, fast, deterministic generator (xorshift64*), so the data are the same on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 2685821657736338717ull + 1) {}
    uint64_t next()
    {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 2685821657736338717ull;
    }
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double between(double low, double high) { return low + (high - low) * uniform(); }

private:
    uint64_t state_;
};

constexpr int kGridPoints = 3600;  // before the gaps are cut out: about 3,300 points remain
constexpr double kSpacing = 0.01;
constexpr int kPeaks = 30;

void makeSpectrum(Random& random, std::vector<float>& signal, nolda::Spectrum& spectrum)
{
    const double firstMz = random.between(150.0, 900.0);
    signal.assign(kGridPoints, 0.0f);
    for (int i = 0; i < kGridPoints; ++i)
        signal[i] = static_cast<float>(random.between(0.0, 20.0));
    for (int p = 0; p < kPeaks; ++p) {
        const double centre = random.between(0.0, kGridPoints * kSpacing);
        const double sigma = random.between(0.008, 0.04);
        const double height = std::exp(random.between(std::log(200.0), std::log(2e5)));
        const int from = std::max(0, static_cast<int>((centre - 5 * sigma) / kSpacing));
        const int to = std::min(kGridPoints - 1, static_cast<int>((centre + 5 * sigma) / kSpacing) + 1);
        for (int i = from; i <= to; ++i) {
            const double d = (i * kSpacing - centre) / sigma;
            signal[i] += static_cast<float>(height * std::exp(-0.5 * d * d));
        }
    }
    spectrum.clear();
    spectrum.reserve(kGridPoints);
    for (int i = 0; i < kGridPoints;) {
        // About every 600 points a stretch of 10 to 40 points is missing.
        if (random.uniform() < 1.0 / 600.0) {
            i += 10 + static_cast<int>(random.next() % 31);
            continue;
        }
        spectrum.append(firstMz + i * kSpacing, signal[i]);
        ++i;
    }
}

// CPU time of this thread: the machine is shared, so wall-clock time would also count other programs.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Run {
    double seconds = 0.0;  // CPU time spent in centroid
    double wallSeconds = 0.0;
    uint64_t points = 0;
    uint64_t centroids = 0;
};

Run centroidSpectra(uint64_t count, uint64_t seed)
{
    constexpr uint64_t kBatch = 500;
    Random random(seed);
    std::vector<float> signal;
    std::vector<nolda::Spectrum> batch(kBatch);
    nolda::SpectrumMap output;
    Run run;
    for (uint64_t done = 0; done < count;) {
        const uint64_t size = std::min(kBatch, count - done);
        for (uint64_t i = 0; i < size; ++i) {
            makeSpectrum(random, signal, batch[i]);
            run.points += batch[i].size();
        }
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpuSeconds();
        for (uint64_t i = 0; i < size; ++i) {
            orvo::centroid(batch[i], output, true, false, 20.0);
            run.centroids += output.size();
        }
        run.seconds += threadCpuSeconds() - cpuStart;
        run.wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        done += size;
    }
    return run;
}

void report(const char* label, uint64_t spectra, const Run& run)
{
    std::printf("%-3s %7llu spectra %10llu points %8.3f s cpu %8.3f s wall %11.0f points/s %9llu centroids\n", label,
                static_cast<unsigned long long>(spectra), static_cast<unsigned long long>(run.points), run.seconds,
                run.wallSeconds, run.points / run.seconds, static_cast<unsigned long long>(run.centroids));
}

}  // namespace

int main(int argc, char** argv)
{
    const uint64_t spectra = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 20000;
    if (spectra == 0) {
        std::fprintf(stderr, "usage: %s [SPECTRA]\n", argv[0]);
        return 2;
    }
    centroidSpectra(500, 99);  // warm-up: caches, scratch buffers, page faults
    const Run small = centroidSpectra(spectra, 1);
    report("1x", spectra, small);
    const Run large = centroidSpectra(4 * spectra, 2);
    report("4x", 4 * spectra, large);
    // Time per point, so that the slightly different point counts of the two runs do not count.
    const double ratio = (small.seconds / small.points) / (large.seconds / large.points);
    std::printf("centroid: measured 4x the spectra at %.1f Mpoints/s\n", large.points / large.seconds / 1e6);
    std::printf("centroid: reference 1x at %.1f Mpoints/s\n", small.points / small.seconds / 1e6);
    std::printf("centroid: ratio %.2f (target >= 0.9)\n", ratio);
    return 0;
}
