/*
 * Turns one scan into a spectrum in three stages that share reused buffers. readPoints fills
 * masses_, intensities_ and flags_ from the library. collectPoints turns them into points_,
 * applying the m/z filter and the group's boxes. read then either centroids points_ or copies it
 * out. The buffers are cleared at the start of every read, so a scan that the time test leaves
 * unread yields no points.
 */
#include "readers/waters/scan_spectrum_reader.h"

#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/masslynx_points.h"
#include "readers/waters/masslynx_raw_info.h"

#include <algorithm>

namespace orvo {

nolda::Spectrum ScanSpectrumReader::read(MassLynxRawInfo& info, const ScanRef& ref, int32_t group, bool mzFiltered)
{
    // These are cleared first so that a scan skipped by the time test below keeps nothing from the
    // previous scan.
    masses_.clear();
    intensities_.clear();
    flags_.clear();
    // Without boxes every scan is read. With boxes, only a scan whose retention time lies in a box
    // of its group is read.
    if (!boxes_.any() || boxes_.containsTime(group, ref.retentionTime))
        readPoints(info, ref);
    collectPoints(ref, group, mzFiltered);

    nolda::Spectrum spectrum;
    if (ref.profile && !keepProfile_)
        spectrum = centroids(ref, group);
    else
        spectrum.setPoints(points_.points());
    // With boxes, an empty result becomes the single point (0, 0). Without boxes, an empty
    // spectrum is returned empty.
    if (spectrum.isEmpty() && boxes_.any())
        spectrum.append(0.0, 0.0f);
    return spectrum;
}

void ScanSpectrumReader::readPoints(MassLynxRawInfo& info, const ScanRef& ref)
{
    Extended::MassLynxRawScanReader scanReader(info);
    // The library takes 0-based indices while ScanRef holds 1-based numbers, so function 2, scan 5
    // is read as 1, 4.
    scanReader.readScanFlags(ref.function - 1, ref.scan - 1, masses_, intensities_, flags_);
}

void ScanSpectrumReader::collectPoints(const ScanRef& ref, int32_t group, bool mzFiltered)
{
    nolda::Spectrum::Points& points = points_.mutablePoints();
    const std::size_t count = masses_.size();
    // A filter without target m/z values would filter nothing, so it counts as off.
    const bool filterMz = mzFiltered && !mzFilter_.targetMzs().empty();
    if (!filterMz && !boxes_.any()) {
        // Every point as read, the common case: one plain pass.
        points.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            points[i] = nolda::SpectrumPoint{masses_[i], intensities_[i], saturatedAt(i)};
        return;
    }
    points.clear();
    points.reserve(count);
    const double time = ref.retentionTime;
    for (std::size_t i = 0; i < count; ++i) {
        const double mz = masses_[i];
        if (filterMz && mzFilter_.rejects(mz))
            continue;
        nolda::SpectrumPoint point{mz, intensities_[i], saturatedAt(i)};
        // Profile points outside the widened boxes are kept at signal 0 instead of being dropped,
        // so centroiding still sees peak edges. centroids later removes whatever lies outside the
        // plain boxes.
        if (boxes_.any() && ref.profile) {
            if (!boxes_.widenedContains(group, mz, time))
                point = nolda::SpectrumPoint{mz, 0.0f, false};
        } else if (boxes_.any() && !boxes_.contains(group, mz, time)) {
            continue;
        }
        points.push_back(point);
    }
}

nolda::Spectrum ScanSpectrumReader::centroids(const ScanRef& ref, int32_t group)
{
    // The points are put in m/z order before centroiding.
    orderByMz(points_.mutablePoints());
    nolda::Spectrum spectrum;
    centroidMassLynxProfile(points_, spectrum);
    if (boxes_.any()) {
        nolda::Spectrum::Points& points = spectrum.mutablePoints();
        const double time = ref.retentionTime;
        // Centroids outside the group's boxes at this scan's time are removed, including those
        // built from the zero-signal points kept in collectPoints.
        points.erase(
            std::remove_if(points.begin(), points.end(),
                           [&](const nolda::SpectrumPoint& point) { return !boxes_.contains(group, point.mz, time); }),
            points.end());
    }
    return spectrum;
}

}  // namespace orvo
