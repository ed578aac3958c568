// Scan number -> 1/K0 (V·s/cm²) of one frame, from the acquisition's TimsCalibration row, or (for
// files without calibration tables) from the acquisition's 1/K0 range.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace timsdata {

// One row of the TimsCalibration table; absent or NULL columns are 0.
struct TimsCalibration {
    int64_t id = 0;
    int64_t modelType = 0;
    std::array<double, 10> c{};
};

// A small value type: validated when built, pure afterwards. No pressure compensation is applied.
//
// Calibrated model (type 2): the scan number maps linearly onto a voltage,
//   V = C2 + (C3 − C2) / C1 · (scan − C0 − C4),   1/K0 = 1 / (C6 + C7 / V).
// Fallback model: 1/K0 linear from the range's upper end at scan 0 to its lower end at the frame's
// scan count.
class ScanToInverseMobilityConverter {
public:
    // Throws TdfError naming `source` when the row cannot describe a valid conversion.
    static ScanToInverseMobilityConverter fromCalibration(const TimsCalibration& calibration,
                                                          const std::string& source);
    static ScanToInverseMobilityConverter fromAcquisitionRange(double lower, double upper, double scanCount,
                                                               const std::string& source);

    double oneOverK0(double scanNumber) const;
    // The inverse, for writers of synthetic acquisitions.
    double scanNumber(double oneOverK0) const;

private:
    ScanToInverseMobilityConverter() = default;

    bool calibrated_ = false;
    double scanOffset_ = 0.0;    // C0 + C4
    double voltageStart_ = 0.0;  // C2
    double voltageSlope_ = 0.0;  // (C3 − C2) / C1
    double c6_ = 0.0;
    double c7_ = 0.0;
    double upper_ = 0.0;  // fallback model
    double slope_ = 0.0;
};

}  // namespace timsdata
