// Scan groups whose automatic threshold is known by hand.
#pragma once

#include "model/scan_group.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A group whose every 100th point (counted over its top-level scans) carries one of `samples`; all
// other points, and the points of an MS/MS child, are so large that sampling them would change the
// result.
inline nolda::ScanGroup groupSampling(const std::vector<float>& samples, const std::vector<std::size_t>& scanSizes)
{
    nolda::ScanGroup group;
    std::size_t count = 0;
    std::size_t next = 0;
    for (std::size_t size : scanSizes) {
        auto scan = std::make_unique<nolda::MSScan>();
        for (std::size_t i = 0; i < size; ++i, ++count) {
            const bool sampled = count % 100 == 0;
            scan->spectrum().append(100.0 + i * 0.01, sampled ? samples.at(next++) : 1e6f);
        }
        if (group.scans().empty()) {
            auto child = std::make_unique<nolda::MSMSScan>();
            for (int i = 0; i < 150; ++i)
                child->spectrum().append(50.0 + i, 1e6f);
            child->setParent(scan.get());
            scan->addChild(child.release());
        }
        group.addScan(std::move(scan));
    }
    EXPECT_EQ(next, samples.size()) << "the scan sizes do not give one point per sample";
    return group;
}

// 20 samples, min 0, 65th percentile = mean(8, 12) = 10, bin width 10.1. Bins: 13 samples (65 %),
// 3 (15 %), 2 (10 %), the last open bin (35, 35) is not recorded. Slopes -50 at 10.1 and -5 at 20.2;
// -5 equals the limit, so the crossing is on that pair: 10.1 + 45 · 10.1 / 45 = 20.2.
const std::vector<float> kSamplesWithThreshold20_2 = {0, 0, 0, 35, 0, 0, 0,  0,  0,  12,
                                                      0, 0, 0, 15, 8, 0, 25, 25, 15, 35};
// 1923 points over scans of 150, 0 (no points: adds nothing), 250 and 1523 points: 20 samples.
const std::vector<std::size_t> kScanSizesFor20Samples = {150, 0, 250, 1523};
