// Gaussian smoothing of a vector of values, used by centroiding to decide how far a peak extends.
//
// The kernel of row r (0 … 24) is w[r][j] = exp(-j² / (r + 1)²); smoothing with `width` r sums the
// values at distances 0 … 3r, cut symmetrically where either side would leave the data, and divides by
// the weights actually used. The table is computed once per process, so smoothing needs no exponentials.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

namespace smoothing {

constexpr std::size_t kRowCount = 25;
constexpr std::size_t kColumnCount = 77;

struct WeightTable {
    // weights[r][j] = exp(-j² / (r + 1)²), for j = 0 … 3(r + 1) - 2; later columns stay 0.
    std::array<std::array<double, kColumnCount>, kRowCount> weights{};
    // totals[r][m] = weights[r][0] + 2·(weights[r][1] + … + weights[r][m]), accumulated term by term in
    // that order, so a precomputed total is bit for bit the sum a running loop would give.
    std::array<std::array<double, kColumnCount>, kRowCount> totals{};

    WeightTable()
    {
        for (std::size_t r = 0; r < kRowCount; ++r) {
            const double k = static_cast<double>(r + 1);
            const std::size_t last = 3 * (r + 1) - 2;
            for (std::size_t j = 0; j <= last; ++j)
                weights[r][j] = std::exp(-static_cast<double>(j * j) / (k * k));
            double total = weights[r][0];
            totals[r][0] = total;
            for (std::size_t j = 1; j <= last; ++j) {
                total += 2.0 * weights[r][j];
                totals[r][j] = total;
            }
        }
    }
};

inline const WeightTable& weightTable()
{
    static const WeightTable table;
    return table;
}

}  // namespace smoothing

template <typename T>
class VecSDASmoother {
public:
    virtual ~VecSDASmoother() = default;

    uint32_t width() const { return width_; }
    void setWidth(uint32_t width) { width_ = width; }

    // The data to smooth; the caller fills it, smooth() replaces it by the smoothed data.
    std::vector<T>& values() { return values_; }
    const std::vector<T>& values() const { return values_; }

    // Smooths the values in place. A width above 24 has no kernel: nothing changes and the result
    // is false.
    virtual bool smooth()
    {
        if (width_ >= smoothing::kRowCount)
            return false;
        const std::size_t n = values_.size();
        const std::size_t reach = 3 * static_cast<std::size_t>(width_);
        smoothed_.resize(n);
        if (n <= 2 * reach) {
            for (std::size_t i = 0; i < n; ++i)
                smoothed_[i] = smoothedValue(i, reach);
        } else {
            for (std::size_t i = 0; i < reach; ++i) {
                smoothed_[i] = smoothedValue(i, reach);
                smoothed_[n - 1 - i] = smoothedValue(n - 1 - i, reach);
            }
            smoothInterior(reach);
        }
        values_.swap(smoothed_);
        return true;
    }

    // Second entry point kept for callers that smooth through the generic processing interface.
    virtual bool process() { return smooth(); }

private:
    // The smoothed value at `i`, whose kernel stops at the first distance where either side would
    // leave the data.
    T smoothedValue(std::size_t i, std::size_t reach) const
    {
        const auto& table = smoothing::weightTable();
        const auto& w = table.weights[width_];
        const std::size_t n = values_.size();
        std::size_t span = reach;
        if (span > i)
            span = i;
        if (span > n - 1 - i)
            span = n - 1 - i;
        // The pair is added in the value type, as the data are stored, then weighted in double.
        double sum = values_[i] * w[0];
        for (std::size_t j = 1; j <= span; ++j)
            sum += static_cast<T>(values_[i - j] + values_[i + j]) * w[j];
        return static_cast<T>(sum / table.totals[width_][span]);
    }

    // The points whose whole kernel lies inside the data, one kernel distance at a time over a block of
    // them: every point still sums its terms in the same order as smoothedValue, the loops vectorise,
    // and the sums of a block stay in the first-level cache.
    void smoothInterior(std::size_t reach)
    {
        constexpr std::size_t kBlock = 512;
        const auto& table = smoothing::weightTable();
        const auto& w = table.weights[width_];
        const double total = table.totals[width_][reach];
        const std::size_t end = values_.size() - reach;
        double sum[kBlock];
        for (std::size_t first = reach; first < end; first += kBlock) {
            const std::size_t count = std::min(kBlock, end - first);
            const T* v = values_.data() + first;
            for (std::size_t i = 0; i < count; ++i)
                sum[i] = v[i] * w[0];
            for (std::size_t j = 1; j <= reach; ++j) {
                const double weight = w[j];
                const T* below = v - j;
                const T* above = v + j;
                for (std::size_t i = 0; i < count; ++i)
                    sum[i] += static_cast<T>(below[i] + above[i]) * weight;
            }
            T* out = smoothed_.data() + first;
            for (std::size_t i = 0; i < count; ++i)
                out[i] = static_cast<T>(sum[i] / total);
        }
    }

    uint32_t width_ = 10;
    std::vector<T> values_;
    std::vector<T> smoothed_;  // scratch, kept between calls so repeated smoothing does not reallocate
};

}  // namespace orvo
