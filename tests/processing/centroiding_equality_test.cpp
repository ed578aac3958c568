// The fast centroiding gives, bit for bit, the centroids of the way it was computed before (kept in
// reference_centroiding.cpp), on random spectra of every shape that exercises a different path: noisy
// Gaussian peaks with gaps, many equal signals, signals so small that nearby ones count as equal,
// repeated m/z, irregular spacing with wide gaps, plateaus, and spectra of a few points.
#include "processing/centroiding.h"
#include "processing/vec_sda_smoother.h"
#include "reference_centroiding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using nolda::Spectrum;

struct Shape {
    const char* name;
    std::function<Spectrum(std::mt19937&)> make;
};

double uniform(std::mt19937& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

int between(std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(std::mt19937& random, double p)
{
    return std::bernoulli_distribution(p)(random);
}

// Gaussian peaks on uniform noise over a regular grid, with stretches left out as profile data
// written without its empty parts; now and then a saturated point.
Spectrum noisyPeaks(std::mt19937& random)
{
    const int size = between(random, 50, 4000);
    const double spacing = uniform(random, 0.001, 0.05);
    const double noise = chance(random, 0.2) ? 0.0 : uniform(random, 0.1, 50.0);
    std::vector<double> signal(size);
    for (double& s : signal)
        s = uniform(random, 0.0, noise);
    for (int p = between(random, 0, 40); p > 0; --p) {
        const double centre = uniform(random, 0, size);
        const double width = uniform(random, 0.7, 8.0);
        const double height = std::exp(uniform(random, 0.0, 12.0));
        for (int i = 0; i < size; ++i)
            signal[i] += height * std::exp(-0.5 * (i - centre) * (i - centre) / (width * width));
    }
    Spectrum spectrum;
    const double firstMz = uniform(random, 50.0, 2000.0);
    for (int i = 0; i < size; ++i) {
        if (chance(random, 0.003))
            i += between(random, 5, 60);
        if (i < size)
            spectrum.append(firstMz + i * spacing, static_cast<float>(signal[i]), chance(random, 0.01));
    }
    return spectrum;
}

// Signals from a handful of values (zero and negative ones among them): many exact ties.
Spectrum quantisedSignals(std::mt19937& random)
{
    Spectrum spectrum;
    const int size = between(random, 2, 600);
    double mz = 300.0;
    for (int i = 0; i < size; ++i) {
        mz += 0.01;
        spectrum.append(mz, static_cast<float>(between(random, -1, 5)), chance(random, 0.05));
    }
    return spectrum;
}

// Signals below 1/512, where distinct floats may lie within 1e-10 of each other and chains of such
// neighbours count as one level; a few ordinary signals among them.
Spectrum tinySignals(std::mt19937& random)
{
    Spectrum spectrum;
    const int size = between(random, 2, 400);
    const double scale = std::pow(10.0, uniform(random, -12.0, -3.0));
    double mz = 700.0;
    for (int i = 0; i < size; ++i) {
        mz += 0.005;
        const float signal = chance(random, 0.05) ? static_cast<float>(uniform(random, 0.0, 100.0))
                                                  : static_cast<float>(scale * between(random, 0, 20));
        spectrum.append(mz, signal);
    }
    return spectrum;
}

// Irregular spacing over several orders of magnitude (wide gaps, narrow gaps, repeated m/z),
// plateaus of equal signals.
Spectrum irregular(std::mt19937& random)
{
    Spectrum spectrum;
    const int size = between(random, 1, 800);
    double mz = uniform(random, 10.0, 3000.0);
    float signal = 10.0f;
    for (int i = 0; i < size; ++i) {
        if (!chance(random, 0.05))
            mz += std::pow(10.0, uniform(random, -4.0, 0.5));
        if (!chance(random, 0.3))
            signal = static_cast<float>(uniform(random, 0.0, 1000.0));
        spectrum.append(mz, signal, chance(random, 0.02));
    }
    return spectrum;
}

// A few points only: the ends of every loop.
Spectrum fewPoints(std::mt19937& random)
{
    Spectrum spectrum;
    double mz = 500.0;
    for (int i = between(random, 1, 8); i > 0; --i) {
        mz += chance(random, 0.2) ? 0.0 : uniform(random, 0.001, 0.3);
        spectrum.append(mz, static_cast<float>(between(random, -2, 30)));
    }
    return spectrum;
}

uint64_t bitsOf(double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint32_t bitsOf(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(CentroidEquality, EveryShapeGivesTheCentroidsOfThePreviousImplementationBitForBit)
{
    const Shape shapes[] = {
        {"noisy peaks", noisyPeaks},   {"quantised signals", quantisedSignals},
        {"tiny signals", tinySignals}, {"irregular spacing", irregular},
        {"few points", fewPoints},
    };
    std::mt19937 random(20240611);
    for (const Shape& shape : shapes) {
        std::size_t centroids = 0;
        for (int trial = 0; trial < 400; ++trial) {
            const Spectrum input = shape.make(random);
            const bool smoothedHeight = chance(random, 0.7);
            const bool interpolatedBounds = chance(random, 0.3);
            const double levelPercent = chance(random, 0.5) ? 20.0 : uniform(random, 0.0, 100.0);
            Spectrum expected;
            Spectrum actual;
            reference::centroid(input, expected, smoothedHeight, interpolatedBounds, levelPercent);
            orvo::centroid(input, actual, smoothedHeight, interpolatedBounds, levelPercent);
            const std::string where = std::string(shape.name) + ", trial " + std::to_string(trial);
            ASSERT_EQ(actual.size(), expected.size()) << where;
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(bitsOf(actual[i].mz), bitsOf(expected[i].mz)) << where << ", centroid " << i;
                ASSERT_EQ(bitsOf(actual[i].signal), bitsOf(expected[i].signal)) << where << ", centroid " << i;
                ASSERT_EQ(actual[i].saturated, expected[i].saturated) << where << ", centroid " << i;
            }
            centroids += expected.size();
        }
        // The shape must give centroids at all, or the comparison would prove nothing.
        EXPECT_GT(centroids, 400u) << shape.name;
    }
}

TEST(SmoothingEquality, EveryWidthGivesTheValuesOfThePreviousImplementationBitForBit)
{
    // Lengths around twice the kernel's reach, where every point's kernel is cut, and well beyond.
    std::mt19937 random(99);
    orvo::VecSDASmoother<float> smoother;
    for (unsigned width = 0; width <= 24; ++width) {
        for (const int length : {0, 1, 2, static_cast<int>(6 * width), static_cast<int>(6 * width) + 1, 500}) {
            std::vector<float> values(length);
            for (float& v : values)
                v = static_cast<float>(uniform(random, -10.0, 1000.0));
            std::vector<float> expected = values;
            reference::smooth(expected, width);
            smoother.setWidth(width);
            smoother.values() = values;
            ASSERT_TRUE(smoother.smooth());
            ASSERT_EQ(smoother.values().size(), expected.size());
            for (std::size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(bitsOf(smoother.values()[i]), bitsOf(expected[i]))
                    << "width " << width << ", length " << length << ", value " << i;
        }
    }
}

}  // namespace
