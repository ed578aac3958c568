/*
 * Evaluates the header's closed form for one ion. It returns 0 early for non-positive m/z or
 * charge and for a drift time not past the delay, so the roots only see positive values.
 */
#include "platform/masslynx/masslynx_ccs.h"

#include <cmath>

namespace masslynx {

double CcsCalibration::crossSection(double driftTime, double mz, int charge) const
{
    if (mz <= 0.0 || charge <= 0)
        return 0.0;
    const double corrected = driftTime - edc * std::sqrt(mz) / 1000.0;
    if (corrected <= 0.0)
        return 0.0;
    const double ionMass = mz * charge;
    const double reducedMass = ionMass * gasMass / (ionMass + gasMass);
    return coefficient * charge * std::pow(corrected, exponent) / std::sqrt(reducedMass);
}

}  // namespace masslynx
