// The UV step of a Waters raw conversion: photodiode-array ("DAD") functions become UV scan groups.
#pragma once

#include "readers/waters/function_indexing.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace nolda {
class Acquisition;
class UVScanGroup;
}  // namespace nolda

namespace orvo {

class MassLynxRawInfo;
class MassLynxRawScanReader;

// Per UV function (0-based), its UV scan group in the acquisition; kept over all raw directories of
// one conversion.
using UVFunctionGroups = std::map<int, nolda::UVScanGroup*>;

// Indexes every scan of the "DAD" functions among `types` into `index`, calling `step` after each.
// UV scans are never thinned: the desired UV/MS ratio does not apply to Waters UV data.
void indexUVFunctions(MassLynxRawInfo& info, const std::vector<std::string>& types, ScanIndex& index,
                      const std::function<void()>& step);

// Reads the indexed UV scans: one UV scan per reference, whose id is the MassLynx scan number
// (1-based) and whose points are the wavelengths and signals in the order the library gives them.
// A function's first scan opens its UV scan group (ids 1, 2, … in order of appearance). Calls `step`
// after each reference.
void readUVScans(MassLynxRawScanReader& reader, const ScanIndex& index, nolda::Acquisition& acquisition,
                 UVFunctionGroups& groups, const std::function<void()>& step);

}  // namespace orvo
