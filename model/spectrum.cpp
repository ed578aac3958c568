/*
 * Copy-on-write storage for Spectrum: the points live in a shared array, and detach duplicates it
 * only when a write reaches an array that another copy also holds.
 */
#include "model/spectrum.h"

#include "model/spectrum_map.h"

namespace nolda {

const Spectrum::Points& Spectrum::noPoints()
{
    static const Points empty;
    return empty;
}

void Spectrum::detach()
{
    // Example: after b = a, both spectra hold one array with a use count of 2; a write through a
    // copies it, so b keeps the old points and a gets its own array.
    if (!points_)
        points_ = std::make_shared<Points>();
    else if (points_.use_count() > 1)
        points_ = std::make_shared<Points>(*points_);
}

Spectrum::Points& Spectrum::mutablePoints()
{
    detach();
    return *points_;
}

void Spectrum::setPoints(Points points)
{
    // A fresh array rather than an assignment: other copies keep what they had.
    points_ = std::make_shared<Points>(std::move(points));
}

void Spectrum::reserve(std::size_t count)
{
    mutablePoints().reserve(count);
}

void Spectrum::clear()
{
    name_.clear();
    points_.reset();
}

void Spectrum::assign(const SpectrumMap& map)
{
    clear();
    name_ = map.name();
    Points& points = mutablePoints();
    points.reserve(map.size());
    for (const auto& entry : map)
        points.push_back(SpectrumPoint{entry.first, entry.second.signal, entry.second.saturated});
}

double Spectrum::totalSignal() const
{
    double total = 0.0;
    for (const SpectrumPoint& point : points())
        total += point.signal;
    return total;
}

}  // namespace nolda
