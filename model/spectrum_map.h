// Builder of a spectrum keyed by exact m/z, ascending; readers and centroiding collect points here
// and then hand the map to a scan (ScanBase::setSpectrum).
#pragma once

#include <QString>
#include <cstddef>
#include <map>

namespace nolda {

struct SpectrumMapEntry {
    float signal = 0.0f;
    bool saturated = false;
};

class SpectrumMap {
public:
    using Entries = std::map<double, SpectrumMapEntry>;

    SpectrumMap() = default;
    explicit SpectrumMap(const QString& name) : name_(name) {}

    const QString& name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    const Entries& entries() const { return entries_; }
    Entries& entries() { return entries_; }
    std::size_t size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.empty(); }
    Entries::const_iterator begin() const { return entries_.begin(); }
    Entries::const_iterator end() const { return entries_.end(); }

    // Overwrites the entry at exactly this m/z.
    void set(double mz, float signal, bool saturated = false);
    // Sums the signal into the entry at exactly this m/z (created at 0 when absent); the entry is
    // saturated as soon as one contribution was.
    void add(double mz, float signal, bool saturated = false);
    // Empties name and entries.
    void clear();

private:
    QString name_;
    Entries entries_;
};

}  // namespace nolda
