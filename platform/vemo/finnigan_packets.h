// The data packet of one scan: a 40-byte header with the sizes of its sections (in 4-byte words), then
// the stored profile, the peak list, a descriptor per peak and two sections the decoder does not use.
// An FT profile scan stores both a profile and its label peaks (the instrument's own centroids); a
// centroid scan stores peaks only.
#pragma once

#include "platform/vemo/finnigan_bytes.h"
#include "platform/vemo/finnigan_points.h"
#include "platform/vemo/finnigan_scan_event.h"

#include <vector>

namespace vemo {

struct FinniganScanPoints {
    bool hasProfile = false;
    bool hasPeaks = false;
    FinniganPoints profile;  // with the zeros the vendor's library adds around the stored chunks
    FinniganPoints peaks;    // without the peaks the instrument marked as left out
};

// Which points a reader takes from a scan: a reader that centroids takes the label peaks when there are
// any, and the profile's points are then not made (the profile is still checked all the same).
enum class FinniganProfileUse { Always, WithoutPeaks };

class FinniganPacketDecoder {
public:
    // Decodes `bytes` (exactly the scan's packet) into `points`, reusing their buffers.
    void decode(FinniganBytes& bytes, const FinniganScanEvent& event, FinniganScanPoints& points,
                FinniganProfileUse profileUse = FinniganProfileUse::Always);

private:
    void decodePeaks(FinniganBytes& peakList, FinniganBytes& descriptors, bool wideMz, FinniganPoints& peaks);

    std::vector<double> leftOutMz_;
};

}  // namespace vemo
