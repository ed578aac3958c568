// Rectangles in m/z and retention time that restrict which signal a conversion keeps, grouped by the
// scan group they belong to.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace orvo {

struct BoundingBox {
    double mzMin = 0.0;
    double mzMax = 0.0;
    double timeMin = 0.0;  // minutes, like the scans' start times
    double timeMax = 0.0;

    bool operator==(const BoundingBox& other) const
    {
        return mzMin == other.mzMin && mzMax == other.mzMax && timeMin == other.timeMin && timeMax == other.timeMax;
    }
    bool operator!=(const BoundingBox& other) const { return !(*this == other); }
};

// Boxes sharing one m/z minimum, in the order they were read.
using BoundingBoxList = std::vector<BoundingBox>;
// Per m/z minimum, ascending.
using BoundingBoxesByMz = std::map<double, BoundingBoxList>;
// Per scan group id, ascending. Boxes are only ever appended; nothing is replaced.
using BoundingBoxTable = std::map<int32_t, BoundingBoxesByMz>;

}  // namespace orvo
