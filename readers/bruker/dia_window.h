// One diaPASEF isolation window of a frame: the frame's window group isolates `isolationMz` ±
// `isolationWidth`/2 over the mobility scans firstScan … lastScan.
#pragma once

#include <cstdint>

namespace orvo {

struct DiaWindow {
    int64_t frame = 0;
    int32_t windowGroup = 0;
    uint32_t firstScan = 0;
    uint32_t lastScan = 0;
    double isolationMz = 0.0;
    double isolationWidth = 0.0;
    double collisionEnergy = 0.0;
};

}  // namespace orvo
