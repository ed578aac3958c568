// TOF index -> m/z of one frame, from the acquisition's MzCalibration row and the frame's
// temperatures, or (for files without calibration tables) from the acquisition's m/z range.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace timsdata {

// One row of the MzCalibration table. Older schemas carry C0 … C4 only; absent columns are 0.
struct MzCalibration {
    int64_t id = 0;
    int64_t modelType = 0;
    double digitizerTimebase = 0.0;
    double digitizerDelay = 0.0;
    double t1 = 0.0;  // temperatures the calibration was made at
    double t2 = 0.0;
    double dC1 = 0.0;  // temperature coefficients, ppm per degree
    double dC2 = 0.0;
    std::array<double, 15> c{};
};

// A small value type: cheap to copy, validated when built, pure afterwards.
//
// Calibrated model: the flight time t = index · timebase + delay follows
//   t = C0 + sqrt(1e12 / C1') · s + C2' · s² + C3 · s³,  s = sqrt(m/z + C4)
// with C1' and C2' corrected for the frame's temperatures. Model type 2 repeats C0 and C2 in C3 and C4
// (they are not terms of the model there) and adds, for m/z inside [C5, C6], the correction
//   m/z − Σ(k < C7) C(8+k) · (m/z)^k.
// Fallback model: sqrt(m/z) linear in the index between the acquisition range's ends at index 0 and at
// the digitizer's sample count.
class TofToMzConverter {
public:
    // Throws TdfError naming `source` when the row cannot describe a valid conversion.
    static TofToMzConverter fromCalibration(const MzCalibration& calibration, double frameT1, double frameT2,
                                            const std::string& source);
    static TofToMzConverter fromAcquisitionRange(double mzLower, double mzUpper, double sampleCount,
                                                 const std::string& source);

    double mz(double tofIndex) const;
    // The inverse, for writers of synthetic acquisitions: the (fractional) index whose m/z is `mz`.
    double tofIndex(double mz) const;

private:
    TofToMzConverter() = default;
    double uncorrectedMz(double flightTime) const;
    double flightTime(double uncorrectedMz) const;
    double correctionAt(double mz) const;
    double correctionSlopeAt(double mz) const;

    bool calibrated_ = false;
    double timebase_ = 0.0;
    double delay_ = 0.0;
    double c0_ = 0.0;
    double b_ = 0.0;   // sqrt(1e12 / C1')
    double c2_ = 0.0;  // C2'
    double c3_ = 0.0;
    double c4_ = 0.0;
    double correctionLow_ = 0.0;
    double correctionHigh_ = -1.0;  // empty range: no correction
    int correctionTerms_ = 0;
    std::array<double, 7> correction_{};
    double sqrtLow_ = 0.0;  // fallback model
    double sqrtSlope_ = 0.0;
};

}  // namespace timsdata
