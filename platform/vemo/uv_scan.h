// One UV (diode-array) scan handed out by ThermoInterface; the caller owns it.
#pragma once

#include "platform/vemo/raw_data_source.h"

#include <utility>
#include <vector>

namespace vemo {

// The (wavelength, signal) points of one UV scan, in the file's order.
class UVSpectrum {
public:
    using Point = std::pair<double, double>;

    explicit UVSpectrum(std::vector<Point> points) : points_(std::move(points)) {}

    bool isEmpty() const { return points_.empty(); }
    int size() const { return static_cast<int>(points_.size()); }
    std::vector<Point>::const_iterator begin() const { return points_.begin(); }
    std::vector<Point>::const_iterator end() const { return points_.end(); }

private:
    std::vector<Point> points_;
};

class UVScan {
public:
    explicit UVScan(UVScanRecord record) : time_(record.time), spectrum_(std::move(record.points)) {}
    virtual ~UVScan() = default;
    UVScan(const UVScan&) = delete;
    UVScan& operator=(const UVScan&) = delete;

    double getTime() const { return time_; }  // seconds
    const UVSpectrum& getSpectrum() const { return spectrum_; }

private:
    double time_;
    UVSpectrum spectrum_;
};

}  // namespace vemo
