// Reads the spectrum of one MassLynx scan for the Waters raw reader: saturation flags, the m/z filter,
// the bounding boxes of the scan's group and the centroiding of profile data.
#pragma once

#include "model/spectrum.h"
#include "processing/mz_filterer.h"
#include "readers/waters/bounding_box_views.h"
#include "readers/waters/masslynx_points.h"
#include "readers/waters/scan_ref.h"

#include <cstdint>
#include <vector>

namespace orvo {

class MassLynxRawInfo;

class ScanSpectrumReader {
public:
    void setBoxes(const BoundingBoxTable& boxes) { boxes_ = BoundingBoxViews(boxes); }
    bool hasBoxes() const { return boxes_.any(); }
    // When false (the default), profile scans are replaced by their centroids.
    void setKeepProfile(bool keep) { keepProfile_ = keep; }

    // The spectrum of `ref`, read through a scan reader opened from `info`, for scan group `group`.
    // `mzFiltered`: points the m/z filter rejects are dropped. With boxes, a scan whose time lies in
    // none of the group's boxes is not read, signal outside them is dropped (profile points outside the
    // widened boxes are kept at signal 0, so the peaks inside keep their shape), and a spectrum left
    // empty becomes the single point (0, 0).
    nolda::Spectrum read(MassLynxRawInfo& info, const ScanRef& ref, int32_t group, bool mzFiltered);

private:
    void readPoints(MassLynxRawInfo& info, const ScanRef& ref);
    void collectPoints(const ScanRef& ref, int32_t group, bool mzFiltered);
    nolda::Spectrum centroids(const ScanRef& ref, int32_t group);
    bool saturatedAt(std::size_t i) const { return i < flags_.size() && flags_[i] == kMassLynxSaturatedFlag; }

    BoundingBoxViews boxes_;
    MzFilterer mzFilter_;
    bool keepProfile_ = false;
    // Reused from scan to scan.
    std::vector<float> masses_;
    std::vector<float> intensities_;
    std::vector<unsigned char> flags_;
    nolda::Spectrum points_;
};

}  // namespace orvo
