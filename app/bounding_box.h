// Rectangles in m/z and retention time that restrict what a conversion keeps, per scan group.
// The run settings carry the table; the bounding-box file loader fills it and the Waters MSe reader
// reads it.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

struct BoundingBox {
    double mzMin = 0.0;
    double mzMax = 0.0;
    double rtMin = 0.0;  // minutes, like the scans' start times
    double rtMax = 0.0;
};

// Scan group id -> m/z minimum -> the boxes with that m/z minimum, in file order.
using BoundingBoxTable = std::map<int32_t, std::map<double, std::vector<BoundingBox>>>;
