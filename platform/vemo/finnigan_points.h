// The points of one scan as the decoder hands them out: m/z and intensity side by side, kept between
// scans so that decoding a scan allocates nothing once the buffers have grown.
#pragma once

#include <cstddef>
#include <vector>

namespace vemo {

struct FinniganPoints {
    std::vector<double> mz;
    std::vector<double> intensity;

    size_t size() const { return mz.size(); }
    void clear()
    {
        mz.clear();
        intensity.clear();
    }
    void reserve(size_t count)
    {
        mz.reserve(count);
        intensity.reserve(count);
    }
    void add(double pointMz, double pointIntensity)
    {
        mz.push_back(pointMz);
        intensity.push_back(pointIntensity);
    }
};

}  // namespace vemo
