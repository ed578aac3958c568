// Thinning keeps every step-th top-level scan of a group, where step is the ratio of the group's
// actual scan rate to the rate asked for, and never removes a scan that is the parent of MS/MS scans
// (their precursor would lose its spectrum). UV scans are then thinned so that the UV and MS scan
// rates keep their proportion.
#include "processing/acquisition_filter.h"

#include "model/acquisition.h"
#include "processing/numeric_functions.h"

#include <cmath>
#include <limits>

namespace orvo {

namespace {

// A group whose scans are mobility slices (chunks) holds several scans per point in time: thinning
// them as if they followed one another would drop slices of one spectrum, not spectra of the run.
bool isExemptFromThinning(const nolda::ScanGroup& group)
{
    switch (group.type()) {
        case nolda::ScanGroupType::ChunkMzMS:
        case nolda::ScanGroupType::ChunkMzImMS:
            return true;
        case nolda::ScanGroupType::DDS:
        case nolda::ScanGroupType::ChunkImLowEnergyMS:
        case nolda::ScanGroupType::ChunkImHighEnergyMS:
            return !group.chunks().empty();
        default:
            return false;
    }
}

// A positive, finite count rounded to the nearest integer; anything else is 0 ("keep all"). Counts too
// large for the step type are capped: they keep only the first item either way.
uint64_t roundedCount(double ratio)
{
    if (!std::isfinite(ratio) || !(ratio > 0.0))
        return 0;
    const double rounded = nearestInteger(ratio);
    if (rounded >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint64_t>(rounded);
}

}  // namespace

AcquisitionFilter::AcquisitionFilter(double threshold, double scanRateBase, double scanRateLogCoefficient)
    : signalFilter_(threshold, 65, 5.0), scanRateBase_(scanRateBase), scanRateLogCoefficient_(scanRateLogCoefficient)
{
}

uint64_t AcquisitionFilter::thinningStep(const nolda::ScanGroup& group) const
{
    if (!(scanRateBase_ > 0.0) || isExemptFromThinning(group))
        return 0;
    const double first = group.firstScan() ? group.firstScan()->startTime() : 0.0;
    const double last = group.lastScan() ? group.lastScan()->startTime() : 0.0;
    const double duration = last - first;
    double desired = scanRateBase_;
    if (scanRateLogCoefficient_ != 0.0)
        desired += scanRateLogCoefficient_ * std::log(duration);
    // A rate of 0 or below (the automatic rate falls that low for runs longer than about 83 minutes)
    // asks for no scans at all; thinning towards it would delete nearly every scan, so such a group is
    // kept whole.
    if (!(desired > 0.0))
        return 0;
    return roundedCount(static_cast<double>(group.scans().size()) / duration / desired);
}

uint64_t AcquisitionFilter::thinAndFilter(nolda::ScanGroup& group, uint64_t step)
{
    nolda::ScanList& scans = group.scans();
    uint64_t removed = 0;
    std::size_t kept = 0;
    for (std::size_t j = 0; j < scans.size(); ++j) {
        if (step != 0 && j % step != 0 && scans[j]->children().empty()) {
            scans[j].reset();
            ++removed;
            continue;
        }
        signalFilter_.filter(scans[j]->spectrum());
        if (kept != j)
            scans[kept] = std::move(scans[j]);
        ++kept;
    }
    scans.resize(kept);
    return removed;
}

void AcquisitionFilter::thinUVScans(nolda::Acquisition& acquisition) const
{
    const double x = discardedFraction_;
    const uint64_t keepEvery = x > 0.0 ? roundedCount(1.0 / (1.0 - x)) : 0;
    if (keepEvery <= 1)
        return;
    for (nolda::UVScanGroup& group : acquisition.uvScanGroups()) {
        std::vector<nolda::UVScan>& scans = group.scans();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < scans.size(); i += keepEvery) {
            if (kept != i)
                scans[kept] = std::move(scans[i]);
            ++kept;
        }
        scans.resize(kept);
    }
}

void AcquisitionFilter::apply(nolda::Acquisition& acquisition)
{
    uint64_t removed = 0;
    uint64_t counted = 0;
    for (nolda::ScanGroup& group : acquisition.scanGroups()) {
        const uint64_t n = group.scans().size();
        if (method_ == AutomaticThreshold)
            signalFilter_.computeThreshold(group);
        thresholds_.push_back(signalFilter_.threshold());
        removed += thinAndFilter(group, thinningStep(group));
        counted += n;
    }
    discardedFraction_ = static_cast<double>(removed) / static_cast<double>(counted);
    thinUVScans(acquisition);
}

}  // namespace orvo
