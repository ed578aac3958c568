#include "readers/waters/masslynx_lock_mass_processor.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace orvo {

std::string lockMassParameterText(double value)
{
    // A value beyond the float range becomes an infinity (a plain conversion would be undefined).
    float single = std::numeric_limits<float>::infinity();
    if (std::fabs(value) <= std::numeric_limits<float>::max() || std::isnan(value))
        single = static_cast<float>(value);
    else if (value < 0)
        single = -single;
    // to_chars, unlike snprintf, ignores LC_NUMERIC, which a Qt program sets from the user's locale.
    char text[64];  // the largest float has 39 digits before the six decimals
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, static_cast<double>(single), std::chars_format::fixed, 6);
    return std::string(text, result.ptr);
}

MassLynxLockMassProcessor::MassLynxLockMassProcessor() : MassLynxBaseProcessor(MASSLYNX_LOCK_MASS_PROCESSOR) {}

void MassLynxLockMassProcessor::setLockMassParameters(const MassLynxParameters& parameters)
{
    check(::setLockMassParameters(getProcessor(), parameters.getParameters()));
    keepParameters(parameters);
}

bool MassLynxLockMassProcessor::canLockMassCorrect()
{
    int answer = 0;
    check(LMP_canLockMassCorrect(getProcessor(), &answer));
    return answer != 0;
}

bool MassLynxLockMassProcessor::lockMassCorrect()
{
    int corrected = 0;
    check(::lockMassCorrect(getProcessor(), &corrected));
    return corrected != 0;
}

bool MassLynxLockMassProcessor::isLockMassCorrected()
{
    int corrected = 0;
    check(LMP_isLockMassCorrected(getProcessor(), &corrected));
    return corrected != 0;
}

void MassLynxLockMassProcessor::removeLockMassCorrection()
{
    check(::removeLockMassCorrection(getProcessor()));
}

}  // namespace orvo
