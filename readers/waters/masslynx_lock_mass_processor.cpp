#include "readers/waters/masslynx_lock_mass_processor.h"

namespace orvo {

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
