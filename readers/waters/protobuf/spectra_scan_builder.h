// Turns the holders of a spectra stream into the acquisition's scans.
//
// - MSe holders: one MS scan per scan of the holder, centroided unless profiles are kept.
// - DDA holders: MS1 holders give MS scans; other holders give MS/MS scans below the latest MS scan
//   before them, with the precursor searched in that scan around the set mass.
// - A holder of one scan gives a scan whose id is the holder's number in the conversion; a holder of S
//   scans (one per drift bin) gives ids running on from S·(number − 1) + 1 with chunk indexes 1 … S.
// - In MSe mode each energy has its own scan group, appended when its first stream is read (the group
//   before it is filtered first); in DDA mode scans go into the acquisition's last group.
#pragma once

#include "model/spectrum.h"
#include "readers/waters/protobuf/spectrum_data.h"
#include "readers/waters/protobuf/unifi_energy.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>

class QIODevice;

namespace nolda {
class Acquisition;
class ScanBase;
class ScanGroup;
}  // namespace nolda

namespace orvo {

class SpectraScanBuilder {
public:
    struct Settings {
        int32_t mode = 0;                  // nolda::Mode
        bool keepProfile = false;          // MSe spectra as read instead of centroided
        double saturationThreshold = 0.0;  // points above it are flagged saturated; 0: none
    };
    // Called with the last group before a new energy group is appended.
    using GroupFilter = std::function<void(nolda::ScanGroup&)>;
    // Called once per holder turned into scans.
    using Advance = std::function<void()>;

    SpectraScanBuilder(nolda::Acquisition& acquisition, const Settings& settings, GroupFilter filterGroup,
                       Advance advance);

    // Reads the stream from `device` and makes the scans of every holder, as `energy`. A damaged
    // stream is reported as a warning naming `streamName`; the spectra before the damage are kept.
    // Throws Abort when the scans cannot be placed (no parent scan, no scan group).
    void addStream(QIODevice& device, UnifiEnergy energy, const QString& streamName);

    // The number of holders read so far, in every stream.
    int spectrumCount() const { return spectrumCounter_; }
    // The scan count of the first holder that had scans (0 before): the number of drift bins.
    int driftBinCount() const { return driftBinCount_; }
    // The lowest and highest m/z read so far; −1 before the first point.
    double lowestMz() const { return lowestMz_; }
    double highestMz() const { return highestMz_; }

private:
    struct ScanIdentity {
        int32_t id = 0;
        int32_t chunkIndex = -1;
        void applyTo(nolda::ScanBase& scan) const;
    };

    nolda::ScanGroup& groupFor(UnifiEnergy energy);
    void addScans(const SpectrumData& holder, nolda::ScanGroup& group);
    ScanIdentity identityOf(int scanCount, int k) const;
    void addMSeScan(const MSeSpectrumData& holder, const ScanPoints& points, const ScanIdentity& identity,
                    nolda::ScanGroup& group);
    void addDDAScan(const DDASpectrumData& holder, const ScanPoints& points, const ScanIdentity& identity,
                    nolda::ScanGroup& group);
    void readPoints(const ScanPoints& points, nolda::Spectrum& spectrum);
    nolda::ScanBase& parentBefore(double time, int msType) const;

    nolda::Acquisition& acquisition_;
    Settings settings_;
    GroupFilter filterGroup_;
    Advance advance_;
    std::map<int, nolda::ScanGroup*> energyGroups_;     // 1 low, 2 high (MSe mode)
    std::map<double, nolda::ScanBase*> msScansByTime_;  // where MS/MS scans find their parent
    int spectrumCounter_ = 0;
    int driftBinCount_ = 0;
    double lowestMz_ = -1.0;
    double highestMz_ = -1.0;
    nolda::Spectrum profile_;  // reused for every MSe scan that is centroided
};

}  // namespace orvo
