#include "model/spectrum_map.h"

#include <algorithm>

namespace nolda {

namespace {

// Keys are compared as an ordered map compares them: equal when neither is less.
bool sameMz(double a, double b)
{
    return !(a < b) && !(b < a);
}

void apply(SpectrumMapEntry& entry, float signal, bool saturated, bool adds)
{
    if (adds) {
        entry.signal += signal;
        if (!entry.saturated)
            entry.saturated = saturated;
    } else {
        entry = SpectrumMapEntry{signal, saturated};
    }
}

}  // namespace

const SpectrumMap::Entries& SpectrumMap::entries() const
{
    if (!pending_.empty())
        settle();
    return entries_;
}

void SpectrumMap::set(double mz, float signal, bool saturated)
{
    change(Change{mz, signal, saturated, false});
}

void SpectrumMap::add(double mz, float signal, bool saturated)
{
    change(Change{mz, signal, saturated, true});
}

void SpectrumMap::change(const Change& change)
{
    if (pending_.empty()) {
        if (entries_.empty() || entries_.back().first < change.mz) {
            // An absent entry starts at signal 0, not saturated, as an ordered map's would.
            entries_.emplace_back(change.mz, SpectrumMapEntry{});
            apply(entries_.back().second, change.signal, change.saturated, change.adds);
            return;
        }
        if (sameMz(entries_.back().first, change.mz)) {
            apply(entries_.back().second, change.signal, change.saturated, change.adds);
            return;
        }
    }
    pending_.push_back(change);
}

void SpectrumMap::clear()
{
    name_.clear();
    entries_.clear();
    pending_.clear();
}

// The changes, stably sorted by m/z, keep the order they were made in among equal m/z, and all come
// after the entries already there: applying them in that order gives what an ordered map would hold.
// An entry keeps the m/z it was first made with.
void SpectrumMap::settle() const
{
    std::stable_sort(pending_.begin(), pending_.end(), [](const Change& a, const Change& b) { return a.mz < b.mz; });
    merged_.clear();
    merged_.reserve(entries_.size() + pending_.size());
    auto entry = entries_.begin();
    auto change = pending_.begin();
    while (entry != entries_.end() || change != pending_.end()) {
        if (change == pending_.end() || (entry != entries_.end() && entry->first < change->mz)) {
            merged_.push_back(*entry++);
            continue;
        }
        if (entry != entries_.end() && sameMz(entry->first, change->mz))
            merged_.push_back(*entry++);
        else
            merged_.emplace_back(change->mz, SpectrumMapEntry{});
        for (; change != pending_.end() && sameMz(merged_.back().first, change->mz); ++change)
            apply(merged_.back().second, change->signal, change->saturated, change->adds);
    }
    entries_.swap(merged_);
    pending_.clear();
}

}  // namespace nolda
