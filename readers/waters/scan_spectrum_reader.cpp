#include "readers/waters/scan_spectrum_reader.h"

#include "processing/centroiding.h"
#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/masslynx_raw_info.h"

namespace orvo {

namespace {

constexpr unsigned char kSaturatedFlag = 2;

// Centroiding settings of the Waters readers.
constexpr bool kSmoothedHeight = true;
constexpr bool kInterpolatedBounds = false;
constexpr double kLevelPercent = 20.0;

}  // namespace

nolda::Spectrum ScanSpectrumReader::read(MassLynxRawInfo& info, const ScanRef& ref, int32_t group, bool mzFiltered)
{
    masses_.clear();
    intensities_.clear();
    flags_.clear();
    if (!boxes_.any() || boxes_.containsTime(group, ref.retentionTime))
        readPoints(info, ref);
    collectPoints(ref, group, mzFiltered);

    nolda::Spectrum spectrum;
    if (ref.profile && !keepProfile_)
        spectrum = centroids(ref, group);
    else
        spectrum.setPoints(points_.points());
    if (spectrum.isEmpty() && boxes_.any())
        spectrum.append(0.0, 0.0f);
    return spectrum;
}

void ScanSpectrumReader::readPoints(MassLynxRawInfo& info, const ScanRef& ref)
{
    Extended::MassLynxRawScanReader scanReader(info);
    scanReader.readScanFlags(ref.function - 1, ref.scan - 1, masses_, intensities_, flags_);
}

void ScanSpectrumReader::collectPoints(const ScanRef& ref, int32_t group, bool mzFiltered)
{
    const bool filterMz = mzFiltered && !mzFilter_.targetMzs().empty();
    const bool boxed = boxes_.any();
    const double time = ref.retentionTime;
    nolda::Spectrum::Points& points = points_.mutablePoints();
    points.clear();
    points.reserve(masses_.size());
    for (std::size_t i = 0; i < masses_.size(); ++i) {
        const double mz = masses_[i];
        float signal = intensities_[i];
        bool saturated = i < flags_.size() && flags_[i] == kSaturatedFlag;
        if (filterMz && mzFilter_.rejects(mz))
            continue;
        if (boxed && ref.profile) {
            if (!boxes_.widenedContains(group, mz, time)) {
                signal = 0.0f;
                saturated = false;
            }
        } else if (boxed && !boxes_.contains(group, mz, time)) {
            continue;
        }
        points.push_back(nolda::SpectrumPoint{mz, signal, saturated});
    }
}

nolda::Spectrum ScanSpectrumReader::centroids(const ScanRef& ref, int32_t group)
{
    centroid(points_, centroids_, kSmoothedHeight, kInterpolatedBounds, kLevelPercent);
    if (boxes_.any()) {
        auto& entries = centroids_.entries();
        for (auto it = entries.begin(); it != entries.end();)
            it = boxes_.contains(group, it->first, ref.retentionTime) ? std::next(it) : entries.erase(it);
    }
    nolda::Spectrum spectrum;
    spectrum.assign(centroids_);
    return spectrum;
}

}  // namespace orvo
