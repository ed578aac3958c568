#include "model/spectrum_map.h"

namespace nolda {

void SpectrumMap::set(double mz, float signal, bool saturated)
{
    entries_[mz] = SpectrumMapEntry{signal, saturated};
}

void SpectrumMap::add(double mz, float signal, bool saturated)
{
    SpectrumMapEntry& entry = entries_[mz];  // value-initialised: signal 0, not saturated
    entry.signal += signal;
    if (!entry.saturated)
        entry.saturated = saturated;
}

void SpectrumMap::clear()
{
    name_.clear();
    entries_.clear();
}

}  // namespace nolda
