/*
 * Classifies a profile's bins once, at construction. A positive step means m/z bins; a negative
 * one means frequencies, whose formula is chosen by the coefficient count. Problems are stored in
 * problem_ rather than thrown, and kind_ then stays Direct.
 */
#include "platform/vemo/finnigan_mz_scale.h"

#include <cmath>

namespace vemo {

FinniganMzScale::FinniganMzScale(double first, double step, uint32_t binCount, const std::vector<double>& conversion)
    : first_(first), step_(step)
{
    if (!std::isfinite(first) || !std::isfinite(step) || step == 0.0) {
        problem_ = "its bins start at " + std::to_string(first) + " with a step of " + std::to_string(step);
        return;
    }
    // Rising bins are m/z already, so the conversion coefficients are ignored.
    if (step > 0.0)
        return;  // m/z bins

    // Coefficients: [unknown, A, B, C] for the LTQ FT; [unknown, I, A, B, C (, D, E)] for the Orbitrap.
    if (conversion.size() == 4) {
        kind_ = Kind::InverseFrequency;
        a_ = conversion[1];
        b_ = conversion[2];
        c_ = conversion[3];
    } else if (conversion.size() == 5 || conversion.size() == 7) {
        kind_ = Kind::InverseSquareFrequency;
        a_ = conversion[2];
        b_ = conversion[3];
        c_ = conversion[4];
    } else {
        problem_ = "its bins are frequencies but its scan event has " + std::to_string(conversion.size()) +
                   " conversion coefficients (4, 5 or 7 are understood)";
        return;
    }
    // The frequency one step past the last bin; for example, first 1000, step −2 and 400 bins give
    // 200.
    const double lowest = first + double(binCount) * step;
    // Frequencies fall steadily between the two ends, so both being positive means no bin divides
    // by zero or a negative frequency.
    if (!(first > 0.0 && lowest > 0.0))
        problem_ = "its frequencies run from " + std::to_string(first) + " to " + std::to_string(lowest);
}

}  // namespace vemo
