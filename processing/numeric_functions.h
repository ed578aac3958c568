// Small numeric helpers shared by the signal filters.
#pragma once

#include <vector>

namespace orvo {

// Rounds to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
double nearestInteger(double x);

// The p-th percentile of ascending `sorted` values: value[p·n/100] (integer division), or the mean of
// value[i - 1] and value[i] when p·n is a multiple of 100. 0 when p > 100 or there are no values.
double percentileOf(const std::vector<double>& sorted, unsigned p);

// The x at which the line through (x1, y1) and (x2, y2) reaches yTarget; 0 when the line is flat (the
// two y values closer than the smallest normal float).
double interpolateAt(double y1, double x1, double y2, double x2, double yTarget);

}  // namespace orvo
