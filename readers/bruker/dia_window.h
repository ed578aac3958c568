// One diaPASEF isolation window of a frame: the frame's window group isolates `isolationMz` ±
// `isolationWidth`/2 over the mobility scans firstScan … endScan − 1. DiaFrameMsMsWindows stores the
// end exclusive, as every range of the format: the scan at endScan belongs to the next window or to
// none (the vendor's own export leaves it out).
#pragma once

#include <cstdint>

namespace orvo {

struct DiaWindow {
    int64_t frame = 0;
    int32_t windowGroup = 0;
    uint32_t firstScan = 0;
    uint32_t endScan = 0;
    double isolationMz = 0.0;
    double isolationWidth = 0.0;
    double collisionEnergy = 0.0;

    bool covers(uint32_t scan) const { return firstScan <= scan && scan < endScan; }
};

}  // namespace orvo
