/*
 * Converts between TOF indices and m/z in one of two modes fixed at construction. fromCalibration
 * keeps a calibration row's coefficients corrected for the frame's temperatures. In that mode mz
 * turns an index into a flight time, solves the flight-time polynomial for the square root of m/z,
 * and subtracts an optional correction polynomial; tofIndex runs the same steps backwards.
 * fromAcquisitionRange instead spreads the square root of m/z linearly over the digitizer samples.
 * Both factories validate their inputs and throw TdfError naming `source`.
 */
#include "platform/timsdata/tof_to_mz_converter.h"

#include "platform/timsdata/tdf_error.h"

#include <cmath>
#include <sstream>

namespace timsdata {

namespace {

std::string describe(double value)
{
    std::ostringstream text;
    // 17 significant digits print a double exactly enough to read it back, so error texts show the
    // stored value.
    text.precision(17);
    text << value;
    return text.str();
}

void requireFinite(double value, const char* what, const std::string& source)
{
    if (!std::isfinite(value))
        throw TdfError(source + ": " + what + " is not a finite number (" + describe(value) + ")");
}

}  // namespace

TofToMzConverter TofToMzConverter::fromCalibration(const MzCalibration& calibration, double frameT1, double frameT2,
                                                   const std::string& source)
{
    if (calibration.modelType != 1 && calibration.modelType != 2)
        throw TdfError(source + ": unsupported m/z calibration model type " + std::to_string(calibration.modelType) +
                       " (1 and 2 are known)");
    requireFinite(calibration.digitizerTimebase, "DigitizerTimebase", source);
    requireFinite(calibration.digitizerDelay, "DigitizerDelay", source);
    requireFinite(frameT1, "the frame's T1", source);
    requireFinite(frameT2, "the frame's T2", source);
    for (std::size_t k = 0; k < calibration.c.size(); ++k)
        requireFinite(calibration.c[k], ("C" + std::to_string(k)).c_str(), source);
    // A zero or negative timebase would make tofIndex divide by zero or flip the sign of the
    // index.
    if (!(calibration.digitizerTimebase > 0.0))
        throw TdfError(source + ": DigitizerTimebase must be positive, found " +
                       describe(calibration.digitizerTimebase));

    // The calibration drifts with the instrument's temperatures; the row says by how much.
    const double beta =
        1.0 + (calibration.dC1 * (calibration.t1 - frameT1) + calibration.dC2 * (calibration.t2 - frameT2)) / 1e6;
    // beta scales C1 up and C2 down. For example, dC1 = 10, row T1 25, frame T1 24 and dC2 0 give
    // beta = 1 + 10·1/1e6 = 1.00001.
    const double c1 = calibration.c[1] * beta;
    if (!(c1 > 0.0) || !std::isfinite(c1))
        throw TdfError(source + ": C1 corrected for the frame's temperatures must be positive, found " + describe(c1));

    TofToMzConverter converter;
    converter.calibrated_ = true;
    converter.timebase_ = calibration.digitizerTimebase;
    converter.delay_ = calibration.digitizerDelay;
    converter.c0_ = calibration.c[0];
    // Flight time is C0 + C2'·s² + b·s (+ C3·s³) with s = sqrt(m/z + C4), so b = sqrt(1e12 / C1');
    // for example, C1' = 1e12 gives b = 1.
    converter.b_ = std::sqrt(1e12 / c1);
    converter.c2_ = calibration.c[2] / beta;
    // Model 1 adds the cubic and offset terms. Model 2 instead adds a correction polynomial whose
    // coefficients start at C8 and that applies only between C5 and C6.
    if (calibration.modelType == 1) {
        converter.c3_ = calibration.c[3];
        converter.c4_ = calibration.c[4];
    } else {
        const double terms = calibration.c[7];
        // C7 counts the coefficients from C8 on, and C8 to C14 are at most 7, so it must be a
        // whole number from 0 to 7.
        if (terms < 0.0 || terms > 7.0 || terms != std::floor(terms))
            throw TdfError(source + ": C7 must count 0 to 7 correction terms, found " + describe(terms));
        converter.correctionTerms_ = static_cast<int>(terms);
        converter.correctionLow_ = calibration.c[5];
        converter.correctionHigh_ = calibration.c[6];
        for (int k = 0; k < converter.correctionTerms_; ++k)
            converter.correction_[k] = calibration.c[8 + k];
    }
    return converter;
}

TofToMzConverter TofToMzConverter::fromAcquisitionRange(double mzLower, double mzUpper, double sampleCount,
                                                        const std::string& source)
{
    requireFinite(mzLower, "MzAcqRangeLower", source);
    requireFinite(mzUpper, "MzAcqRangeUpper", source);
    requireFinite(sampleCount, "DigitizerNumSamples", source);
    if (!(mzLower > 0.0) || !(mzUpper > mzLower))
        throw TdfError(source + ": the m/z acquisition range [" + describe(mzLower) + ", " + describe(mzUpper) +
                       "] is empty or not positive");
    if (!(sampleCount > 0.0))
        throw TdfError(source + ": DigitizerNumSamples must be positive, found " + describe(sampleCount));
    TofToMzConverter converter;
    converter.sqrtLow_ = std::sqrt(mzLower);
    // For example, range 100 to 400 over 1000 samples gives sqrtLow 10 and slope (20 - 10) / 1000
    // = 0.01, so index 500 gives s = 15 and m/z 225.
    converter.sqrtSlope_ = (std::sqrt(mzUpper) - converter.sqrtLow_) / sampleCount;
    return converter;
}

double TofToMzConverter::uncorrectedMz(double flightTime) const
{
    const double u = flightTime - c0_;
    // The root of C2'·s² + b·s − u that is continuous in C2' (no cancellation when C2' is tiny).
    double s = 2.0 * u / (b_ + std::sqrt(b_ * b_ + 4.0 * c2_ * u));
    // Without a cubic term the quadratic root is exact and no iteration is needed.
    if (c3_ != 0.0) {
        // A cubic term: Newton steps from the quadratic root, which is already close.
        for (int step = 0; step < 8; ++step) {
            const double residual = ((c3_ * s + c2_) * s + b_) * s - u;
            const double slope = (3.0 * c3_ * s + 2.0 * c2_) * s + b_;
            const double change = residual / slope;
            s -= change;
            // Stops once a step is negligible relative to s, and after at most 8 steps even if it
            // has not converged.
            if (std::fabs(change) <= 1e-15 * std::fabs(s))
                break;
        }
    }
    // s stands for sqrt(m/z + C4), so C4 is subtracted after squaring.
    return s * s - c4_;
}

double TofToMzConverter::flightTime(double uncorrectedMz) const
{
    const double s = std::sqrt(uncorrectedMz + c4_);
    // The forward polynomial that uncorrectedMz inverts; tofIndex uses it to undo that step.
    return c0_ + ((c3_ * s + c2_) * s + b_) * s;
}

double TofToMzConverter::correctionAt(double mz) const
{
    double sum = 0.0;
    // Horner form of correction_[0] + correction_[1]·mz + …; with no terms the sum is 0.
    for (int k = correctionTerms_ - 1; k >= 0; --k)
        sum = sum * mz + correction_[k];
    return sum;
}

double TofToMzConverter::correctionSlopeAt(double mz) const
{
    double sum = 0.0;
    // The derivative of correctionAt, again in Horner form, starting from the linear term.
    for (int k = correctionTerms_ - 1; k >= 1; --k)
        sum = sum * mz + k * correction_[k];
    return sum;
}

double TofToMzConverter::mz(double tofIndex) const
{
    if (!calibrated_) {
        const double s = sqrtLow_ + sqrtSlope_ * tofIndex;
        return s * s;
    }
    // Index to flight time first: each digitizer sample lasts `timebase_`, counted from `delay_`.
    const double mz = uncorrectedMz(tofIndex * timebase_ + delay_);
    // The correction polynomial is fitted inside its range only; outside it would run away.
    if (correctionTerms_ > 0 && mz >= correctionLow_ && mz <= correctionHigh_)
        return mz - correctionAt(mz);
    return mz;
}

double TofToMzConverter::tofIndex(double mz) const
{
    if (!calibrated_)
        return (std::sqrt(mz) - sqrtLow_) / sqrtSlope_;
    double uncorrected = mz;
    if (correctionTerms_ > 0) {
        double guess = mz;
        for (int step = 0; step < 20; ++step) {
            // Newton's method on g(x) = x - correction(x) - mz, so that the returned x is the
            // uncorrected value that mz maps back to the requested one.
            const double change = (guess - correctionAt(guess) - mz) / (1.0 - correctionSlopeAt(guess));
            guess -= change;
            if (std::fabs(change) <= 1e-15 * std::fabs(guess))
                break;
        }
        // The solution is kept only inside the fitted range, to match mz, which applies the
        // correction only there; otherwise the m/z is taken as uncorrected.
        if (guess >= correctionLow_ && guess <= correctionHigh_)
            uncorrected = guess;
    }
    // Undoes index·timebase + delay.
    return (flightTime(uncorrected) - delay_) / timebase_;
}

}  // namespace timsdata
