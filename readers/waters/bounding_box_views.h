// The bounding boxes of a Waters conversion arranged for quick questions while reading: is a retention
// time, or a point (m/z, time), inside one of a scan group's boxes?
#pragma once

#include "readers/text/bounding_box.h"

#include <cstdint>
#include <map>
#include <vector>

namespace orvo {

class BoundingBoxViews {
public:
    // Profile points just outside a box still shape the peak that is centroided inside it, so they are
    // looked up in the boxes widened by this much on each side in m/z.
    static constexpr double kProfileMargin = 0.4;

    BoundingBoxViews() = default;
    explicit BoundingBoxViews(const BoundingBoxTable& table);

    // True when at least one box was given: only then do the boxes restrict anything.
    bool any() const { return !groups_.empty(); }

    // Ranges are closed. A group without boxes contains nothing.
    bool containsTime(int32_t group, double time) const;
    bool contains(int32_t group, double mz, double time) const;
    bool widenedContains(int32_t group, double mz, double time) const;

private:
    // Boxes sorted by the lower end of one axis, with the widest extent on that axis, so that the boxes
    // that may hold a value v are those whose lower end lies in [v − widest, v].
    struct SortedBoxes {
        std::vector<BoundingBox> boxes;
        double widest = 0.0;
    };
    struct GroupBoxes {
        SortedBoxes byMz;
        SortedBoxes byTime;
        SortedBoxes widenedByMz;
    };

    const GroupBoxes* find(int32_t group) const;
    static bool pointInside(const SortedBoxes& byMz, double mz, double time);

    std::map<int32_t, GroupBoxes> groups_;
};

}  // namespace orvo
