/*
 * Keeps the scans of one conversion in creation order, plus the index of the newest MS scan for
 * each polarity, and works out where a new MS/MS scan hangs. add updates both. findParent walks
 * back from the newest scan, stopping at that MS scan, and checks each candidate one level up with
 * ancestryOf; if none is found, the newest MS scan is the parent. Scans are held as raw pointers
 * that clear never deletes, so the reader keeps ownership of them.
 */
#include "model/created_scans.h"

#include "diag/exceptions.h"
#include "model/scan.h"

#include <QString>
#include <cmath>

namespace nolda {

namespace {

constexpr double kPrecursorTolerance = 0.005;
constexpr double kEnergyTolerance = 0.5;

bool isMSScan(const ScanBase& scan)
{
    // Levels 0 and 1 both count as MS scans.
    return scan.massSpecPos() < 2;
}

enum class Ancestry { Matches, Differs, BrokenChain };

// Whether `candidate` (a scan one level up) and its ancestors were isolated at the chain's precursors and
// energies, from generation level − 3 down to 0.
Ancestry ancestryOf(const ScanBase* candidate, int level, const std::vector<double>& precursors,
                    const std::vector<double>& energies)
{
    const ScanBase* ancestor = candidate;
    // For level 4, k runs 1 then 0. The level-3 candidate is checked against precursors[1] and
    // energies[1], and its level-2 parent against precursors[0] and energies[0]. The MS scan above
    // them is not checked.
    for (int k = level - 3; k >= 0; --k) {
        const auto* msms = dynamic_cast<const MSMSScan*>(ancestor);
        if (!msms)
            return Ancestry::BrokenChain;
        // An MS/MS scan with no parent counts as Differs, not BrokenChain, so the search goes on
        // to older candidates.
        if (!msms->parent())
            return Ancestry::Differs;
        if (std::fabs(precursors[k] - msms->precursorMZ()) > kPrecursorTolerance ||
            std::fabs(energies[k] - msms->collisionEnergy()) > kEnergyTolerance)
            return Ancestry::Differs;
        ancestor = msms->parent();
    }
    return Ancestry::Matches;
}

}  // namespace

void CreatedScans::clear()
{
    scans_.clear();
    latestMSScans_.clear();
}

void CreatedScans::add(ScanBase* scan)
{
    // The index is taken before push_back, so it is this scan's own position in scans_.
    if (isMSScan(*scan))
        latestMSScans_[scan->polarity()] = scans_.size();
    scans_.push_back(scan);
}

ScanBase* CreatedScans::latestMSScan(int32_t polarity) const
{
    const auto found = latestMSScans_.find(polarity);
    return found == latestMSScans_.end() ? nullptr : scans_[found->second];
}

ScanBase* CreatedScans::findParent(int level, int32_t polarity, const std::vector<double>& precursors,
                                   const std::vector<double>& energies) const
{
    if (level <= 1)
        return nullptr;
    if (std::size_t(level) != precursors.size() + 1)
        throw orvo::Abort(
            QString("Inconsistent position and collision list: %1 %2").arg(level).arg(precursors.size()).toStdString());
    if (energies.size() != precursors.size())
        throw orvo::Abort(QString("Inconsistent collision energy and array size: %1 %2")
                              .arg(energies.size())
                              .arg(precursors.size())
                              .toStdString());
    // Scans of level 1 are MS scans: an MS2 scan's only candidate is the newest MS scan.
    const auto latest = latestMSScans_.find(polarity);
    // The walk stops at the newest MS scan of this polarity. When there is none, it may go back to
    // index 0.
    const std::size_t oldest = latest == latestMSScans_.end() ? 0 : latest->second + 1;
    // For level 2 the loop body never runs, so the result is always the newest MS scan of that
    // polarity. For level 3 and up, candidates are checked newest first.
    for (std::size_t i = scans_.size(); level > 2 && i > oldest; --i) {
        ScanBase* scan = scans_[i - 1];
        // Only scans exactly one level up with the same polarity are candidates. Others are
        // skipped without ending the search.
        if (scan->polarity() != polarity || scan->massSpecPos() != level - 1)
            continue;
        switch (ancestryOf(scan, level, precursors, energies)) {
            case Ancestry::Matches:
                return scan;
            case Ancestry::BrokenChain:
                return nullptr;
            case Ancestry::Differs:
                break;
        }
    }
    // This is reached when no candidate matched or the loop was skipped. It gives null when this
    // polarity has no MS scan yet.
    return latestMSScan(polarity);
}

}  // namespace nolda
