// MRM transitions of an acquisition: precursor m/z -> product m/z values, ascending by precursor,
// products in the order they were added.
#pragma once

#include <map>
#include <vector>

namespace nolda {

using MrmTransitions = std::map<double, std::vector<double>>;

}  // namespace nolda
