// The scan reader with the ion-mobility reads: per drift bin, points as indices into the scan's mass
// scale. Opened from another reader of the same acquisition.
#pragma once

#include "readers/waters/masslynx_raw_scan_reader.h"

#include <vector>

namespace orvo {
namespace Extended {

class MassLynxRawScanReader : public orvo::MassLynxRawScanReader {
public:
    explicit MassLynxRawScanReader(const MassLynxBaseReader& source);
    // A second reader on the same acquisition (a new handle, not a copy of this one).
    explicit MassLynxRawScanReader(const MassLynxRawScanReader& source);
    MassLynxRawScanReader& operator=(const MassLynxRawScanReader&) = delete;

    // One drift bin of one scan: mass indices, intensities and one flag byte per point.
    void readDriftScanFlagsIndex(int function, int scan, int bin, std::vector<int>& massIndices,
                                 std::vector<float>& intensities, std::vector<unsigned char>& flags);
    // The scan's mass scale: the m/z of mass index i is masses[i − offset].
    void getDriftMassScale(int function, int scan, std::vector<float>& masses, int& offset);
};

}  // namespace Extended
}  // namespace orvo
