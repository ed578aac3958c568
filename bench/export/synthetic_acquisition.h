// A synthetic LC/MS acquisition for the document benchmarks: MS scans with MS/MS children, a few
// saturated points, deterministic values.
#pragma once

#include "model/acquisition.h"

#include <cstddef>
#include <cstdint>

namespace benchdata {

// The shape both functions below read, so pointCount always equals the number of points
// fillSynthetic appends for the same shape. childEvery and saturatedEvery are used as divisors and
// must be positive. With the defaults, 1500 of the 3000 MS scans get one child, giving 3000 × 1500
// + 1500 × 400 = 5,100,000 points.
struct SyntheticShape {
    int msScans = 3000;   // top-level MS scans
    int msPoints = 1500;  // points per MS scan
    int childEvery = 2;   // every n-th MS scan gets MS/MS children
    int childrenPerParent = 1;
    int childPoints = 400;
    int saturatedEvery = 997;  // every n-th point is saturated
    uint32_t seed = 12345;
};

inline std::size_t pointCount(const SyntheticShape& shape)
{
    // Ceiling division, because children go to scans 0, childEvery, 2·childEvery, and so on. With
    // msScans 2000 this gives 1000 parents and 2000 × 1500 + 1000 × 400 = 3,400,000 points.
    const std::size_t parents = static_cast<std::size_t>((shape.msScans + shape.childEvery - 1) / shape.childEvery);
    return static_cast<std::size_t>(shape.msScans) * shape.msPoints +
           parents * shape.childrenPerParent * shape.childPoints;
}

// Fills one scan group of `acquisition`.
inline void fillSynthetic(nolda::Acquisition& acquisition, const SyntheticShape& shape)
{
    acquisition.setName("synthetic");
    acquisition.setMode(nolda::Mode::DDS);
    acquisition.setDevice(nolda::Device::ThermoOrbitrap);
    nolda::ScanGroup& group = acquisition.appendScanGroup(nolda::ScanGroup(1, nolda::ScanGroupType::DDS, 25.0));
    // A 32-bit linear congruential generator that wraps modulo 2^32 and drops the 8 weak low bits.
    // The same seed therefore always yields the same acquisition.
    uint32_t state = shape.seed;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    // Counts points across the whole acquisition, not per scan. Because it is pre-incremented, the
    // first saturated point is the 997th appended, not the first.
    std::size_t pointIndex = 0;
    auto fill = [&](nolda::ScanBase& scan, int points, double firstMz) {
        nolda::Spectrum spectrum;
        spectrum.reserve(static_cast<std::size_t>(points));
        double mz = firstMz;
        for (int i = 0; i < points; ++i) {
            // Each step adds between 0.001 and 0.5005, so every spectrum's m/z strictly increases.
            // The two next() calls per point are ordered: swapping them changes the data for a
            // given seed.
            mz += 0.001 + (next() % 1000) * 0.0005;
            // Signal lies between 1.0 and 99999 × 0.25 + 1 = 25000.75.
            const float signal = static_cast<float>(next() % 100000) * 0.25f + 1.0f;
            spectrum.append(mz, signal, ++pointIndex % static_cast<std::size_t>(shape.saturatedEvery) == 0);
        }
        scan.setSpectrum(std::move(spectrum));
    };
    int scanId = 0;
    for (int s = 0; s < shape.msScans; ++s) {
        auto* ms = new nolda::MSScan;
        // MS and MS/MS scans share one id sequence, so with one child per parent the ids run 0
        // (MS), 1 (its child), 2 (next MS), and so on.
        ms->setId(scanId++);
        ms->setStartTime(s * 0.01);
        ms->setMassSpecPos(1);
        ms->setPolarity(nolda::Polarity::Positive);
        ms->setIonization(nolda::Ionization::ESI);
        ms->setAnalyzer(nolda::Analyzer::FT);
        ms->setScanType(nolda::ScanType::Full);
        fill(*ms, shape.msPoints, 100.0);
        if (s % shape.childEvery == 0) {
            for (int c = 0; c < shape.childrenPerParent; ++c) {
                auto* child = new nolda::MSMSScan;
                child->setId(scanId++);
                // Children start 0.001 apart just after their parent; up to nine children stay
                // before the next MS scan's start, 0.01 later.
                child->setStartTime(s * 0.01 + 0.001 * (c + 1));
                child->setMassSpecPos(2);
                child->setPolarity(nolda::Polarity::Positive);
                child->setActivation(nolda::Activation::HCD);
                child->setPrecursor(400.0 + c, 2.0);
                child->setCollisionEnergy(30.0);
                fill(*child, shape.childPoints, 50.0);
                // The link is set on both sides before the parent is handed to the group.
                child->setParent(ms);
                ms->addChild(child);
            }
        }
        group.addScan(ms);
    }
}

}  // namespace benchdata
