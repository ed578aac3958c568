// One MS scan handed out by ThermoInterface: its description and its points. The caller owns the scan;
// the arrays it points at belong to the scan and live as long as it does.
#pragma once

#include "platform/vemo/raw_data_source.h"

#include <vector>

namespace vemo {

class Scan {
public:
    explicit Scan(MSScanRecord record) : record_(std::move(record)) {}
    virtual ~Scan() = default;
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;

    int getMSLevel() const { return record_.msLevel; }
    double getLowMass() const { return record_.lowMz; }
    double getHighMass() const { return record_.highMz; }
    double getRetentionTime() const { return record_.retentionTime; }  // seconds
    int getPolarity() const { return record_.polarity; }
    int getAnalyzer() const { return record_.analyzer; }
    int getIonization() const { return record_.ionization; }
    int getScanType() const { return record_.scanType; }
    int getActivation() const { return record_.activation; }
    int getDataKind() const { return record_.dataKind; }  // DataKind::Centroid: the points are peaks
    double getPrecursorMass() const { return record_.precursorMz; }
    double getCollisionEnergy() const { return record_.collisionEnergy; }
    bool hasPrecursorList() const { return record_.hasPrecursorList; }
    bool isInSource() const { return record_.inSource; }
    const std::vector<double>& getPrecursorMasses() const { return record_.precursorMzs; }
    const std::vector<double>& getCollisionEnergies() const { return record_.collisionEnergies; }
    bool isWindowChunk() const { return record_.windowChunk; }
    double getIsolationOffset() const { return record_.isolationOffset; }

    int getNumDataPoints() const { return static_cast<int>(record_.mz.size()); }
    // Point `*values` at getNumDataPoints() values owned by the scan.
    void getMZArray(double** values) { *values = record_.mz.data(); }
    void getIntensityArray(double** values) { *values = record_.intensity.data(); }

private:
    MSScanRecord record_;
};

}  // namespace vemo
