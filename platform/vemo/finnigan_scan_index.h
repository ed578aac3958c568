// The scan index of a Thermo raw file: one fixed-size entry per scan with where its data packet lies and
// the scan's summary (retention time, total ion current, base peak, m/z range). Every entry is checked
// when the index is read: its position in the list, and a data packet that lies inside the file.
#pragma once

#include "platform/vemo/finnigan_file.h"
#include "platform/vemo/finnigan_headers.h"
#include "platform/vemo/finnigan_layout.h"

#include <cstdint>
#include <vector>

namespace vemo {

struct FinniganScanIndexEntry {
    uint64_t dataOffset = 0;     // absolute file offset of the scan's data packet
    uint32_t dataSize = 0;       // bytes
    double retentionTime = 0.0;  // minutes
    double totalIonCurrent = 0.0;
    double basePeakIntensity = 0.0;
    double basePeakMz = 0.0;
    double lowMz = 0.0;
    double highMz = 0.0;
};

// Entries in scan order (the first scan of the run header first).
std::vector<FinniganScanIndexEntry> readScanIndex(FinniganFile& file, const FinniganLayout& layout,
                                                  const FinniganRunHeader& runHeader);

}  // namespace vemo
