// One point of a mass spectrum.
#pragma once

namespace nolda {

// Plain value, kept small so that a spectrum is one contiguous block of points.
struct SpectrumPoint {
    double mz = 0.0;
    float signal = 0.0f;
    bool saturated = false;
};

}  // namespace nolda
