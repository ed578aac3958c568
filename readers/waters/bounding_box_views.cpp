/*
 * Builds three sorted copies of each scan group's boxes, ordered by m/z, by time, and by m/z
 * widened by kProfileMargin, and answers containment queries against them. Each query
 * binary-searches one copy for the first box whose lower end could still reach the value, using
 * the widest extent on that axis. It then walks forward until the lower ends pass the value. All
 * sorting happens once in the constructor, and the queries change nothing.
 */
#include "readers/waters/bounding_box_views.h"

#include <algorithm>

namespace orvo {

namespace {

bool insideMz(const BoundingBox& box, double mz)
{
    return box.mzMin <= mz && mz <= box.mzMax;
}

bool insideTime(const BoundingBox& box, double time)
{
    return box.timeMin <= time && time <= box.timeMax;
}

// Sorts by `lowerEnd` and records the widest extent on that axis.
template <typename LowerEnd, typename UpperEnd>
void arrange(std::vector<BoundingBox>& boxes, double& widest, LowerEnd lowerEnd, UpperEnd upperEnd)
{
    // stable_sort keeps the table's order among boxes whose lower ends are equal.
    std::stable_sort(boxes.begin(), boxes.end(),
                     [&](const BoundingBox& a, const BoundingBox& b) { return lowerEnd(a) < lowerEnd(b); });
    widest = 0.0;
    // The widest extent is the width of the widest single box: boxes [100, 110] and [200, 250]
    // give 50.
    for (const BoundingBox& box : boxes)
        widest = std::max(widest, upperEnd(box) - lowerEnd(box));
}

// Whether a box whose lower end (by `lowerEnd`) lies within [value − widest, value] passes `inside`.
template <typename LowerEnd, typename Inside>
bool anyCandidate(const std::vector<BoundingBox>& boxes, double widest, double value, LowerEnd lowerEnd, Inside inside)
{
    // Starting at value − widest skips boxes that end too early. With widest 50 and value 230, the
    // walk starts at lower ends of 180 or more, so [200, 250] is checked and [100, 110] is not.
    auto it = std::lower_bound(boxes.begin(), boxes.end(), value - widest,
                               [&](const BoundingBox& box, double v) { return lowerEnd(box) < v; });
    // Stops at the first lower end above the value, because in sorted order no later box can start
    // at or before it.
    for (; it != boxes.end() && lowerEnd(*it) <= value; ++it)
        if (inside(*it))
            return true;
    return false;
}

const auto mzMinOf = [](const BoundingBox& box) { return box.mzMin; };
const auto mzMaxOf = [](const BoundingBox& box) { return box.mzMax; };
const auto timeMinOf = [](const BoundingBox& box) { return box.timeMin; };
const auto timeMaxOf = [](const BoundingBox& box) { return box.timeMax; };

}  // namespace

BoundingBoxViews::BoundingBoxViews(const BoundingBoxTable& table)
{
    for (const auto& [group, byMzMin] : table) {
        std::vector<BoundingBox> boxes;
        // A group's boxes are flattened out of its inner map. A group with no boxes gets no entry,
        // so any() counts only groups that have boxes.
        for (const auto& entry : byMzMin)
            boxes.insert(boxes.end(), entry.second.begin(), entry.second.end());
        if (boxes.empty())
            continue;
        GroupBoxes& views = groups_[group];
        views.byMz.boxes = boxes;
        arrange(views.byMz.boxes, views.byMz.widest, mzMinOf, mzMaxOf);
        views.byTime.boxes = boxes;
        arrange(views.byTime.boxes, views.byTime.widest, timeMinOf, timeMaxOf);
        // Widening is applied to the local copy after the two plain views have taken theirs, so
        // only widenedByMz carries the margin; a box 300.0–300.5 becomes 299.6–300.9.
        for (BoundingBox& box : boxes) {
            box.mzMin -= kProfileMargin;
            box.mzMax += kProfileMargin;
        }
        views.widenedByMz.boxes = std::move(boxes);
        arrange(views.widenedByMz.boxes, views.widenedByMz.widest, mzMinOf, mzMaxOf);
    }
}

bool BoundingBoxViews::pointInside(const SortedBoxes& byMz, double mz, double time)
{
    return anyCandidate(byMz.boxes, byMz.widest, mz, mzMinOf,
                        [&](const BoundingBox& box) { return insideMz(box, mz) && insideTime(box, time); });
}

const BoundingBoxViews::GroupBoxes* BoundingBoxViews::find(int32_t group) const
{
    const auto it = groups_.find(group);
    return it == groups_.end() ? nullptr : &it->second;
}

bool BoundingBoxViews::containsTime(int32_t group, double time) const
{
    const GroupBoxes* views = find(group);
    return views && anyCandidate(views->byTime.boxes, views->byTime.widest, time, timeMinOf,
                                 [&](const BoundingBox& box) { return insideTime(box, time); });
}

bool BoundingBoxViews::contains(int32_t group, double mz, double time) const
{
    const GroupBoxes* views = find(group);
    return views && pointInside(views->byMz, mz, time);
}

bool BoundingBoxViews::widenedContains(int32_t group, double mz, double time) const
{
    const GroupBoxes* views = find(group);
    return views && pointInside(views->widenedByMz, mz, time);
}

}  // namespace orvo
