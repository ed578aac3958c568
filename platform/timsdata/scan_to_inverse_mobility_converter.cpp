/*
 * Maps scan numbers of a frame to 1/K0 and back, either from a TimsCalibration row of model type 2
 * or from a linear 1/K0 range over the frame's scans; the parameters are checked and precomputed
 * once in the factory functions, so the conversions themselves do no checks.
 */
#include "platform/timsdata/scan_to_inverse_mobility_converter.h"

#include "platform/timsdata/tdf_error.h"

#include <cmath>
#include <sstream>

namespace timsdata {

namespace {

std::string describe(double value)
{
    std::ostringstream text;
    // 17 significant digits show a rejected double in full, where the default precision of 6 could
    // make distinct values look equal.
    text.precision(17);
    text << value;
    return text.str();
}

}  // namespace

ScanToInverseMobilityConverter ScanToInverseMobilityConverter::fromCalibration(const TimsCalibration& calibration,
                                                                               const std::string& source)
{
    if (calibration.modelType != 2)
        throw TdfError(source + ": unsupported mobility calibration model type " +
                       std::to_string(calibration.modelType) + " (2 is known)");
    for (std::size_t k = 0; k < calibration.c.size(); ++k) {
        if (!std::isfinite(calibration.c[k]))
            throw TdfError(source + ": C" + std::to_string(k) + " is not a finite number (" +
                           describe(calibration.c[k]) + ")");
    }
    // C1 is the divisor of voltageSlope_, and equal C2 and C3 would give a zero slope, which
    // scanNumber divides by.
    if (calibration.c[1] == 0.0)
        throw TdfError(source + ": C1 (the scan span of the voltage ramp) must not be 0");
    if (calibration.c[2] == calibration.c[3])
        throw TdfError(source + ": C2 and C3 (the ends of the voltage ramp) must differ, both are " +
                       describe(calibration.c[2]));
    ScanToInverseMobilityConverter converter;
    converter.calibrated_ = true;
    // The ramp is stored as offset, start and slope, so each conversion costs one multiply-add
    // before the 1/K0 formula.
    converter.scanOffset_ = calibration.c[0] + calibration.c[4];
    converter.voltageStart_ = calibration.c[2];
    converter.voltageSlope_ = (calibration.c[3] - calibration.c[2]) / calibration.c[1];
    converter.c6_ = calibration.c[6];
    converter.c7_ = calibration.c[7];
    return converter;
}

ScanToInverseMobilityConverter ScanToInverseMobilityConverter::fromAcquisitionRange(double lower, double upper,
                                                                                    double scanCount,
                                                                                    const std::string& source)
{
    if (!std::isfinite(lower) || !std::isfinite(upper) || !(lower > 0.0) || !(upper > lower))
        throw TdfError(source + ": the 1/K0 acquisition range [" + describe(lower) + ", " + describe(upper) +
                       "] is empty or not positive");
    if (!(scanCount > 0.0))
        throw TdfError(source + ": a frame without scans has no 1/K0 scale (NumScans " + describe(scanCount) + ")");
    ScanToInverseMobilityConverter converter;
    converter.upper_ = upper;
    // The slope is negative, since scan 0 sits at the upper end. Example: the range [0.6, 1.6]
    // over 1000 scans gives a slope of −0.001, so scan 500 maps to 1.1.
    converter.slope_ = (lower - upper) / scanCount;
    return converter;
}

double ScanToInverseMobilityConverter::oneOverK0(double scanNumber) const
{
    if (!calibrated_)
        return upper_ + slope_ * scanNumber;
    const double voltage = voltageStart_ + voltageSlope_ * (scanNumber - scanOffset_);
    return 1.0 / (c6_ + c7_ / voltage);
}

double ScanToInverseMobilityConverter::scanNumber(double oneOverK0) const
{
    if (!calibrated_)
        return (oneOverK0 - upper_) / slope_;
    // Solving 1/K0 = 1 / (c6 + c7 / V) for V gives V = c7 / (1/K0 − c6); the linear ramp is then
    // undone to get the scan number.
    const double voltage = c7_ / (1.0 / oneOverK0 - c6_);
    return (voltage - voltageStart_) / voltageSlope_ + scanOffset_;
}

}  // namespace timsdata
