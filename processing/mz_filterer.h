// Keeps only the points close to a list of target m/z values.
#pragma once

#include "processing/ms_filterer.h"

#include <vector>

namespace orvo {

class MzFilterer : public MSFilterer {
public:
    const std::vector<double>& targetMzs() const { return targetMzs_; }
    void setTargetMzs(const std::vector<double>& targetMzs) { targetMzs_ = targetMzs; }
    double tolerance() const { return tolerance_; }
    void setTolerance(double tolerance) { tolerance_ = tolerance; }

    // Without targets keeps everything; otherwise keeps the points strictly closer than the tolerance
    // to at least one target.
    void filter(nolda::Spectrum& spectrum) override;
    // True when there are targets and none lies strictly closer than the tolerance to `mz`.
    bool rejects(double mz) const;

private:
    std::vector<double> targetMzs_;
    double tolerance_ = 0.02;
};

}  // namespace orvo
