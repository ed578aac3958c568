// Where the points of a stored profile lie in m/z. A profile is a run of equally spaced bins: either
// m/z values directly (ion-trap scans, rising step) or frequencies (FT scans, falling step) that the
// scan event's coefficients turn into m/z: A + B/f + C/f² for the LTQ FT (4 coefficients), A + B/f² +
// C/f⁴ for the Orbitrap (5 or 7). Each stored chunk of bins may add its own small m/z correction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo {

class FinniganMzScale {
public:
    // The scale of a profile whose bin 0 lies at `first` with `step` between bins. An empty string from
    // problem() means the scale is usable; otherwise it says why not (no coefficients, an unknown count of
    // them, a frequency that reaches zero within the `binCount` bins).
    FinniganMzScale(double first, double step, uint32_t binCount, const std::vector<double>& conversion);

    const std::string& problem() const { return problem_; }

    // The m/z of `bin`, plus the chunk's `correction`.
    double mz(int64_t bin, double correction) const
    {
        switch (kind_) {
            case Kind::Direct:
                return first_ + double(bin + 1) * step_ + correction;
            case Kind::InverseFrequency: {
                const double f = first_ + double(bin) * step_;
                return a_ + b_ / f + c_ / (f * f) + correction;
            }
            case Kind::InverseSquareFrequency: {
                const double f = first_ + double(bin) * step_;
                const double f2 = f * f;
                return a_ + b_ / f2 + c_ / (f2 * f2) + correction;
            }
        }
        return 0.0;
    }

private:
    enum class Kind { Direct, InverseFrequency, InverseSquareFrequency };

    Kind kind_ = Kind::Direct;
    double first_ = 0.0;
    double step_ = 0.0;
    double a_ = 0.0;
    double b_ = 0.0;
    double c_ = 0.0;
    std::string problem_;
};

}  // namespace vemo
