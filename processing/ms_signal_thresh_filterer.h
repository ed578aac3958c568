// Drops the points of a spectrum whose signal is at or below a threshold.
#pragma once

#include "processing/ms_filterer.h"

namespace orvo {

class MSSignalThreshFilterer : public MSFilterer {
public:
    explicit MSSignalThreshFilterer(double threshold = 0.0) : threshold_(threshold) {}

    double threshold() const { return threshold_; }
    void setThreshold(double threshold) { threshold_ = threshold; }

    // With a positive threshold keeps exactly the points whose signal is strictly above it, in order;
    // a threshold of 0 or below keeps everything. A spectrum with nothing to drop is left untouched
    // (its points stay shared with any copy).
    void filter(nolda::Spectrum& spectrum) override;

private:
    double threshold_;
};

}  // namespace orvo
