// The holders a spectra stream is read into: one per Spectrum message, keeping its points and what
// the message says about them (energy level and polarity for MSe data, set mass and MS type for DDA
// data). The reader turns each holder into scans and then drops it.
#pragma once

#include <cstddef>
#include <vector>

namespace orvo {

class SpectrumData {
public:
    virtual ~SpectrumData() = default;

    int pointCount = 0;  // number of masses (equal to the number of intensities)
    int scanCount = 0;   // number of ScanSize entries
    std::vector<float> masses;
    std::vector<float> intensities;
    std::vector<int> scanSizes;  // points per scan, in order
};

class MSeSpectrumData : public SpectrumData {
public:
    int energyLevel = 0;  // EnergyLevel value: 0 unknown, 1 low, 2 high
    int polarity = 0;     // Polarity value: 0 unknown, 1 negative, 2 positive
    double retentionTime = 0.0;
};

class DDASpectrumData : public SpectrumData {
public:
    double retentionTime = 0.0;
    float setMass = 0.0f;  // the whole SetMass value, fraction included: the precursor is searched around it
    int msType = 0;        // MSType value: 0 unknown, 1 MS1, 2 MS2
};

// The points of one scan of a holder: views into its arrays, valid while the holder lives.
struct ScanPoints {
    const float* masses = nullptr;
    const float* intensities = nullptr;
    std::size_t size = 0;
};

// The points of scan `k` (from 0): as many as scanSizes[k] says, after the points of the scans before
// it. A scan beyond the scan count is empty. Sizes that claim more points than the holder has are cut
// at its end, and negative sizes count as 0, so a scan never reaches outside the arrays.
ScanPoints scanPoints(const SpectrumData& holder, int k);
// The same when the caller already knows where scan k starts (the sum of the earlier scan sizes, each
// counted as at least 0): walking the scans in order then costs one pass over the sizes.
ScanPoints scanPointsFrom(const SpectrumData& holder, int k, std::size_t first);

}  // namespace orvo
