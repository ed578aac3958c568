// UV (diode-array) data: groups of UV scans, each a list of wavelength/signal points.
#pragma once

#include <cstdint>
#include <vector>

namespace nolda {

struct UVPoint {
    float wavelength = 0.0f;
    float signal = 0.0f;
};

class UVScan {
public:
    UVScan() = default;
    UVScan(uint32_t id, double time) : id_(id), time_(time) {}

    uint32_t id() const { return id_; }
    void setId(uint32_t id) { id_ = id; }
    double time() const { return time_; }  // minutes
    void setTime(double minutes) { time_ = minutes; }

    const std::vector<UVPoint>& points() const { return points_; }
    std::vector<UVPoint>& points() { return points_; }
    void setPoints(std::vector<UVPoint> points) { points_ = std::move(points); }
    // Appends one point (insertion order is kept).
    void addPoint(float wavelength, float signal) { points_.push_back(UVPoint{wavelength, signal}); }

private:
    uint32_t id_ = 0;
    double time_ = 0.0;
    std::vector<UVPoint> points_;
};

class UVScanGroup {
public:
    UVScanGroup() = default;
    explicit UVScanGroup(uint32_t id) : id_(id) {}

    uint32_t id() const { return id_; }
    void setId(uint32_t id) { id_ = id; }

    const std::vector<UVScan>& scans() const { return scans_; }
    std::vector<UVScan>& scans() { return scans_; }
    // Appends a UV scan and returns the stored one.
    UVScan& addScan(UVScan scan)
    {
        scans_.push_back(std::move(scan));
        return scans_.back();
    }
    // The last UV scan, or null when there is none.
    UVScan* lastScan() { return scans_.empty() ? nullptr : &scans_.back(); }
    const UVScan* lastScan() const { return scans_.empty() ? nullptr : &scans_.back(); }

private:
    uint32_t id_ = 0;
    std::vector<UVScan> scans_;
};

}  // namespace nolda
