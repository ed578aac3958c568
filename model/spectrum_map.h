// Builder of a spectrum keyed by exact m/z, ascending; readers and centroiding collect points here
// and then hand the map to a scan (ScanBase::setSpectrum).
#pragma once

#include <QString>
#include <cstddef>
#include <utility>
#include <vector>

namespace nolda {

struct SpectrumMapEntry {
    float signal = 0.0f;
    bool saturated = false;
};

// Behaves as an ordered map from m/z to entry, but holds its entries in one sorted vector: readers
// mostly hand points over in ascending m/z, which then simply go on at the end, while a tree would
// allocate a node per point. Points that come out of order wait in a list of changes that is sorted
// and merged in, in the order the changes were made, when the entries are next read.
//
// Reading may thus rearrange the storage: a map is not to be read from several threads at once.
class SpectrumMap {
public:
    using Entry = std::pair<double, SpectrumMapEntry>;
    using Entries = std::vector<Entry>;  // ascending m/z, each m/z once

    SpectrumMap() = default;
    explicit SpectrumMap(const QString& name) : name_(name) {}

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    const Entries& entries() const;
    std::size_t size() const { return entries().size(); }
    bool isEmpty() const { return entries_.empty() && pending_.empty(); }
    Entries::const_iterator begin() const { return entries().begin(); }
    Entries::const_iterator end() const { return entries().end(); }

    // Overwrites the entry at exactly this m/z.
    void set(double mz, float signal, bool saturated = false);
    // Sums the signal into the entry at exactly this m/z (created at 0 when absent); the entry is
    // saturated as soon as one contribution was.
    void add(double mz, float signal, bool saturated = false);
    // Empties name and entries.
    void clear();

private:
    struct Change {
        double mz;
        float signal;
        bool saturated;
        bool adds;  // add rather than set
    };

    void change(const Change& change);
    // Merges the pending changes into the entries.
    void settle() const;

    QString name_;
    mutable Entries entries_;
    mutable std::vector<Change> pending_;  // changes below the last entry's m/z, in the order made
    mutable Entries merged_;               // scratch for settle, kept so that reuse does not allocate
};

}  // namespace nolda
