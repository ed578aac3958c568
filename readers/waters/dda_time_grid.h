// The time grid of a data-dependent (DDS) Waters acquisition without survey function: empty MS scans
// at regular times, to which the MS/MS scans attach and give one point each.
#pragma once

#include <string>
#include <vector>

namespace orvo {

struct DdaTimeGrid {
    double start = 0.0;  // the earliest function start
    double end = 0.0;    // the latest function end
    double step = 0.0;   // the shortest scan interval of a function; 0 when none is known
    // Set when a raw directory's first mass-spectrum function holds MS/MS scans ("TOFD").
    bool withoutSurveyFunction = false;

    // The grid times: start − 1e-4, then every step while below end + 1e-4. None without a positive
    // step (a step of 0 would never reach the end).
    std::vector<double> times() const;
};

// The grid over the mass-spectrum functions ("TOF MS", "TOFD", "MRM") of every raw directory in
// `paths`. A function whose time range is empty or which has no scans tells nothing about the scan
// interval and is left out of the step. Library failures throw MassLynxRawException.
DdaTimeGrid ddaTimeGrid(const std::vector<std::string>& paths);

}  // namespace orvo
