// Reads MRM chromatograms of a MassLynx acquisition.
#pragma once

#include "readers/waters/masslynx_base_reader.h"

#include <vector>

namespace orvo {

class MassLynxRawChromatogramReader : public MassLynxBaseReader {
public:
    explicit MassLynxRawChromatogramReader(const MassLynxBaseReader& source);
    // A second chromatogram reader on the same acquisition (a new handle, not a copy of this one).
    explicit MassLynxRawChromatogramReader(const MassLynxRawChromatogramReader& source);
    MassLynxRawChromatogramReader& operator=(const MassLynxRawChromatogramReader&) = delete;

    // Times (minutes) and intensities of the transitions asked for, one block of equal length per
    // transition in the order asked; with one transition, simply its chromatogram.
    void readMRMChromatograms(int function, const std::vector<int>& transitions, std::vector<float>& times,
                              std::vector<float>& intensities);
};

}  // namespace orvo
