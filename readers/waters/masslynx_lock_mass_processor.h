// Lock-mass correction of a MassLynx acquisition. Correction belongs to the acquisition: once applied,
// every reader of it in this process reads corrected m/z until the correction is removed.
#pragma once

#include "readers/waters/masslynx_base_processor.h"

#include <string>

namespace orvo {

// Keys of the lock-mass parameter set; values are decimal texts ("%f" form).
enum class MassLynxLockMassParameter : int {
    LockMass = MASSLYNX_LOCK_MASS,
    Tolerance = MASSLYNX_LOCK_MASS_TOLERANCE,
};

// The text a lock-mass parameter is given as: the value rounded to single precision, then in "%f" form
// (six decimals) with a '.' whatever the process locale, so 556.2771 becomes "556.277100".
std::string lockMassParameterText(double value);

class MassLynxLockMassProcessor : public MassLynxBaseProcessor {
public:
    MassLynxLockMassProcessor();

    // Keys 1000 (lock mass m/z) and 1001 (tolerance); the processor keeps a copy.
    void setLockMassParameters(const MassLynxParameters& parameters);
    bool canLockMassCorrect();
    // Applies the correction; true when it was applied.
    bool lockMassCorrect();
    bool isLockMassCorrected();
    void removeLockMassCorrection();
};

}  // namespace orvo
