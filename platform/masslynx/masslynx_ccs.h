// Collisional cross section from drift time, m/z and charge: the closed form the store's
// calibration coefficients feed (docs/internals/masslynx-store.md).
#pragma once

namespace masslynx {

struct CcsCalibration {
    double coefficient = 400.0;  // A: scales the result into square ångström
    double exponent = 0.5;       // B: power of the corrected drift time
    double edc = 1.41;           // enhanced duty cycle delay: ms per sqrt(m/z), divided by 1000
    double gasMass = 28.0134;    // mass of the drift gas (nitrogen), Da

    // t' = t − edc·sqrt(m/z)/1000, μ = m·z·gas/(m·z + gas), CCS = A·z·t'^B / sqrt(μ).
    // Gives 0 when t', m/z or z is not positive (no ion drifts in that time).
    double crossSection(double driftTime, double mz, int charge) const;
};

}  // namespace masslynx
