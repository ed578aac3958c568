/*
 * Wraps the library's lock-mass processor. correctLockMass configures and runs the correction and
 * throws on a library failure. applyLockMassCorrection runs it without removing an earlier
 * correction and logs a failure instead of throwing.
 */
#include "readers/waters/waters_lock_mass_step.h"

#include "diag/log.h"
#include "readers/waters/masslynx_lock_mass_processor.h"
#include "readers/waters/masslynx_raw_exception.h"
#include "readers/waters/masslynx_raw_info.h"

#include <QString>

namespace orvo {

void correctLockMass(const MassLynxRawInfo& info, double lockMass, double tolerance, bool replaceEarlierCorrection)
{
    MassLynxLockMassProcessor processor;
    processor.setRawReader(info);
    // An existing correction is removed only when replacing is asked for; otherwise it stays in
    // place.
    if (replaceEarlierCorrection && processor.isLockMassCorrected())
        processor.removeLockMassCorrection();
    MassLynxParameters parameters;
    parameters.set(int(MassLynxLockMassParameter::LockMass), lockMassParameterText(lockMass));
    parameters.set(int(MassLynxLockMassParameter::Tolerance), lockMassParameterText(tolerance));
    processor.setLockMassParameters(parameters);
    processor.setRawReader(info);
    // When the library reports that it cannot correct, nothing is done and no error is raised.
    if (processor.canLockMassCorrect())
        processor.lockMassCorrect();
}

void applyLockMassCorrection(const MassLynxRawInfo& info, double lockMass, double tolerance)
{
    try {
        correctLockMass(info, lockMass, tolerance, false);
    } catch (const MassLynxRawException& e) {
        log(kelt::log::INFO, QString("Unable to apply lock-mass correction: ") + QString::fromStdString(e.message()));
    }
}

}  // namespace orvo
