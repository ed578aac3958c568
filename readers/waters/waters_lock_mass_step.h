// The lock-mass step of a Waters raw conversion: the library corrects the acquisition's m/z against the
// lock mass before anything is read.
#pragma once

namespace orvo {

class MassLynxRawInfo;

// Asks a lock-mass processor attached to `info` to correct the acquisition for `lockMass` within
// `tolerance` (both handed over as single-precision "%f" texts), when the library says it can. With
// `replaceEarlierCorrection`, a correction the acquisition already carries (from the instrument, or
// from an earlier conversion in this process) is removed first, so the data ends up corrected for this
// lock mass or not at all. A library failure throws MassLynxRawException.
void correctLockMass(const MassLynxRawInfo& info, double lockMass, double tolerance, bool replaceEarlierCorrection);

// correctLockMass keeping any earlier correction; a library failure is logged ("Unable to apply
// lock-mass correction: " and the library's message) and the acquisition is read as it is.
void applyLockMassCorrection(const MassLynxRawInfo& info, double lockMass, double tolerance);

}  // namespace orvo
