// The points of one scan. Copies share their points until one of them writes (copy-on-write), so
// handing a spectrum from a reader to a scan, or cloning a scan, costs no copy of the points.
#pragma once

#include "model/spectrum_point.h"

#include <QString>
#include <cstddef>
#include <memory>
#include <vector>

namespace nolda {

class SpectrumMap;

class Spectrum {
public:
    using Points = std::vector<SpectrumPoint>;

    Spectrum() = default;
    explicit Spectrum(const QString& name) : name_(name) {}

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // Read access never copies: the points are one contiguous array.
    const Points& points() const { return points_ ? *points_ : noPoints(); }
    const SpectrumPoint* data() const { return points().data(); }
    std::size_t size() const { return points_ ? points_->size() : 0; }
    bool isEmpty() const { return size() == 0; }
    const SpectrumPoint& operator[](std::size_t index) const { return points()[index]; }
    const SpectrumPoint& at(std::size_t index) const { return points().at(index); }
    Points::const_iterator begin() const { return points().begin(); }
    Points::const_iterator end() const { return points().end(); }

    // Write access: detaches from other copies first, so writes never show through a copy.
    Points& mutablePoints();
    void setPoints(Points points);
    void reserve(std::size_t count);
    // Adds one point at the end; no sorting, no merging of equal m/z. Readers add every point of a
    // conversion here, so the usual case (the points are this spectrum's alone) stays inline.
    void append(double mz, float signal, bool saturated = false)
    {
        if (!points_ || points_.use_count() != 1)
            detach();
        points_->push_back(SpectrumPoint{mz, signal, saturated});
    }
    // Empties name and points.
    void clear();
    // Replaces name and points by the map's, one point per entry in ascending m/z order.
    void assign(const SpectrumMap& map);

    // Sum of all signals (0 when empty).
    double totalSignal() const;

    // True when both spectra currently share one point array (no copy was made yet).
    bool sharesPointsWith(const Spectrum& other) const { return points_ && points_ == other.points_; }

private:
    static const Points& noPoints();
    // Makes points_ an array owned by this spectrum alone.
    void detach();

    QString name_;
    // Null until the first point is written, so a fresh scan allocates nothing; a moved-from spectrum
    // is empty and valid.
    std::shared_ptr<Points> points_;
};

}  // namespace nolda
