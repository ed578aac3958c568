/*
 * Turns decoded spectra streams into scans of an acquisition. addStream reads each spectrum record
 * into a scan group chosen by energy, and addScans splits a record into its drift scans. Those
 * become MS scans (MSe, or DDA survey) or MS/MS scans attached to the latest earlier MS scan.
 * State persists across streams: the spectrum counter behind scan ids, the drift bin count taken
 * from the first record, the m/z range seen, and the MS scans by retention time used to find
 * parents. A DDA parent must therefore be added before its children.
 */
#include "readers/waters/protobuf/spectra_scan_builder.h"

#include "diag/exceptions.h"
#include "diag/log.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "processing/centroiding.h"
#include "readers/waters/protobuf/spectra_stream.h"

#include <algorithm>
#include <limits>

namespace orvo {

namespace {

// The precursor of a DDA MS/MS scan is the parent's point nearest the set mass within this distance.
constexpr double kPrecursorTolerance = 0.4;
constexpr double kCentroidLevelPercent = 10.0;

// The stream's polarity values: 0 unknown, 1 negative, 2 positive.
int32_t polarityOf(int streamPolarity)
{
    switch (streamPolarity) {
        case 1:
            return nolda::Polarity::Negative;
        case 2:
            return nolda::Polarity::Positive;
        default:
            return nolda::Polarity::None;
    }
}

}  // namespace

SpectraScanBuilder::SpectraScanBuilder(nolda::Acquisition& acquisition, const Settings& settings,
                                       GroupFilter filterGroup, Advance advance)
    : acquisition_(acquisition), settings_(settings), filterGroup_(std::move(filterGroup)), advance_(std::move(advance))
{
}

void SpectraScanBuilder::addStream(QIODevice& device, UnifiEnergy energy, const QString& streamName)
{
    // The group is chosen once per stream. advance_ is called once per spectrum record, not per
    // drift scan.
    nolda::ScanGroup& group = groupFor(energy);
    SpectraStreamReader reader(device);
    while (std::unique_ptr<SpectrumData> holder = reader.next()) {
        ++spectrumCounter_;
        addScans(*holder, group);
        advance_();
    }
    // Records decoded before the damage are kept; only those after it are lost, with a warning.
    if (reader.stoppedAtDamage())
        log(kelt::log::WARNING, QStringLiteral("The spectra stream %1 is damaged at byte %2; the spectra after it "
                                               "are left out")
                                    .arg(streamName)
                                    .arg(reader.damagedAt()));
}

nolda::ScanGroup& SpectraScanBuilder::groupFor(UnifiEnergy energy)
{
    // In MSe mode each energy gets its own group, numbered 1, 2, … in order of first appearance.
    // Returning to an energy already seen reuses its group without filtering it again.
    if (settings_.mode == nolda::Mode::MSE) {
        const auto found = energyGroups_.find(int(energy));
        if (found != energyGroups_.end())
            return *found->second;
        // The group before is complete: filter it while its intensities are all at hand.
        if (nolda::ScanGroup* last = acquisition_.lastScanGroup())
            filterGroup_(*last);
        nolda::ScanGroup& group = acquisition_.appendScanGroup(
            nolda::ScanGroup(int32_t(energyGroups_.size()) + 1, nolda::ScanGroupType::Unknown, 0.0));
        energyGroups_[int(energy)] = &group;
        return group;
    }
    // Other modes put every scan into the acquisition's last group, and it is an Abort if there is
    // none.
    nolda::ScanGroup* last = acquisition_.lastScanGroup();
    if (!last)
        throw Abort("No Scan Group available");
    return *last;
}

void SpectraScanBuilder::addScans(const SpectrumData& holder, nolda::ScanGroup& group)
{
    // The bin count comes from the first record with a nonzero scanCount; while it is 0, each new
    // record tries again.
    if (driftBinCount_ == 0)
        driftBinCount_ = holder.scanCount;
    const auto* mse = dynamic_cast<const MSeSpectrumData*>(&holder);
    const auto* dda = dynamic_cast<const DDASpectrumData*>(&holder);
    // `first` is the offset of scan k inside the record's flat point arrays. Negative sizes count
    // as 0, so later offsets stay in step. A record that is neither MSe nor DDA produces no scans.
    std::size_t first = 0;
    for (int k = 0; k < holder.scanCount; ++k) {
        const ScanPoints points = scanPointsFrom(holder, k, first);
        first += std::size_t(std::max(holder.scanSizes[std::size_t(k)], 0));
        const ScanIdentity identity = identityOf(holder.scanCount, k);
        if (mse)
            addMSeScan(*mse, points, identity, group);
        else if (dda)
            addDDAScan(*dda, points, identity, group);
    }
}

void SpectraScanBuilder::readPoints(const ScanPoints& points, nolda::Spectrum& spectrum)
{
    nolda::Spectrum::Points& target = spectrum.mutablePoints();
    target.clear();
    target.reserve(points.size);
    const double saturation = settings_.saturationThreshold;
    for (std::size_t i = 0; i < points.size; ++i) {
        const double mz = points.masses[i];
        const float signal = points.intensities[i];
        // A negative bound means "not set yet". The range grows across every scan this builder
        // reads, not per scan.
        if (lowestMz_ < 0.0 || mz < lowestMz_)
            lowestMz_ = mz;
        if (highestMz_ < 0.0 || mz > highestMz_)
            highestMz_ = mz;
        // A threshold of 0 turns saturation flagging off. For example, with a threshold of 1e6, a
        // signal of 2e6 is flagged and one of exactly 1e6 is not.
        target.push_back(nolda::SpectrumPoint{mz, signal, saturation != 0.0 && signal > saturation});
    }
}

void SpectraScanBuilder::addMSeScan(const MSeSpectrumData& holder, const ScanPoints& points,
                                    const ScanIdentity& identity, nolda::ScanGroup& group)
{
    auto scan = std::make_unique<nolda::MSScan>();
    identity.applyTo(*scan);
    // Without keepProfile, the points go into the reused member profile_ and are centroided with
    // smoothed heights, interpolated bounds and a 10 percent level. Only MSe scans are centroided;
    // DDA scans keep their points as read.
    if (settings_.keepProfile) {
        readPoints(points, scan->spectrum());
    } else {
        readPoints(points, profile_);
        centroid(profile_, scan->spectrum(), true, true, kCentroidLevelPercent);
    }
    scan->setStartTime(holder.retentionTime);
    scan->setMassSpecPos(1);
    scan->setPolarity(polarityOf(holder.polarity));
    // Scans are keyed by retention time, so a later MS scan at the same time replaces the earlier
    // one as a parent candidate.
    msScansByTime_[holder.retentionTime] = scan.get();
    group.addScan(std::move(scan));
}

void SpectraScanBuilder::addDDAScan(const DDASpectrumData& holder, const ScanPoints& points,
                                    const ScanIdentity& identity, nolda::ScanGroup& group)
{
    // msType 1 marks a survey scan. Any other value is an MS/MS scan at that level, whose parent
    // must sit at level msType − 1.
    if (holder.msType == 1) {
        auto scan = std::make_unique<nolda::MSScan>();
        identity.applyTo(*scan);
        readPoints(points, scan->spectrum());
        scan->setStartTime(holder.retentionTime);
        scan->setMassSpecPos(1);
        msScansByTime_[holder.retentionTime] = scan.get();
        group.addScan(std::move(scan));
        return;
    }
    // The parent lies strictly earlier in time: lower_bound finds the first scan at or after
    // `time`, and its predecessor is used. For example, with MS scans at 1.0 and 2.0, an MS/MS
    // scan at 2.0 gets the one at 1.0.
    nolda::ScanBase& parent = parentBefore(holder.retentionTime, holder.msType);
    auto scan = std::make_unique<nolda::MSMSScan>();
    identity.applyTo(*scan);
    readPoints(points, scan->spectrum());
    scan->setStartTime(holder.retentionTime);
    scan->setMassSpecPos(holder.msType);
    // The precursor is the parent's point nearest the set mass within 0.4.
    scan->setPrecursor(nearestMz(holder.setMass, parent.spectrum(), kPrecursorTolerance), 0.0);
    scan->setParent(&parent);
    // The child is owned by its parent and goes neither into the group directly nor into
    // msScansByTime_, so it can never be a parent.
    parent.addChild(scan.release());
}

nolda::ScanBase& SpectraScanBuilder::parentBefore(double time, int msType) const
{
    auto after = msScansByTime_.lower_bound(time);
    if (after == msScansByTime_.begin())
        throw Abort("No parent scan available");
    nolda::ScanBase& parent = *std::prev(after)->second;
    if (parent.massSpecPos() + 1 != msType)
        throw Abort("Unexpected Mass Spectrometer position");
    return parent;
}

SpectraScanBuilder::ScanIdentity SpectraScanBuilder::identityOf(int scanCount, int k) const
{
    // A record with a single scan takes the spectrum counter as its id and chunk index −1.
    if (scanCount < 2)
        return ScanIdentity{spectrumCounter_, -1};
    // Only absurd streams (billions of scans) leave the 32-bit id range; refuse them instead of wrapping.
    const int64_t id = int64_t(k) + int64_t(scanCount) * (spectrumCounter_ - 1) + 1;
    if (id > std::numeric_limits<int32_t>::max())
        throw QStringLiteral("Scan %1 of spectrum %2 needs an id beyond the 32-bit range").arg(k).arg(spectrumCounter_);
    return ScanIdentity{int32_t(id), k + 1};
}

void SpectraScanBuilder::ScanIdentity::applyTo(nolda::ScanBase& scan) const
{
    scan.setId(id);
    scan.setChunkIndex(chunkIndex);
}

}  // namespace orvo
