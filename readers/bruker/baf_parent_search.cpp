#include "readers/bruker/baf_parent_search.h"

#include "diag/exceptions.h"
#include "model/scan.h"

#include <QString>
#include <cmath>

namespace orvo {

namespace {

constexpr double kPrecursorTolerance = 0.005;
constexpr double kEnergyTolerance = 0.5;

enum class Verdict { Parent, Rejected, EndOfSearch };

bool isMsScan(const nolda::ScanBase& scan)
{
    return scan.massSpecPos() < 2;
}

// Follows the candidate's parents down the precursor steps, the candidate's own step first.
Verdict verifyCandidate(nolda::ScanBase* candidate, int32_t msLevel, const std::vector<double>& precursors,
                        const std::vector<double>& energies)
{
    nolda::ScanBase* scan = candidate;
    for (int k = msLevel - 3; k >= 0; --k) {
        const auto* msms = dynamic_cast<const nolda::MSMSScan*>(scan);
        if (!msms)
            return Verdict::EndOfSearch;
        if (!msms->parent() || std::fabs(msms->precursorMZ() - precursors[k]) > kPrecursorTolerance ||
            std::fabs(msms->collisionEnergy() - energies[k]) > kEnergyTolerance)
            return Verdict::Rejected;
        scan = msms->parent();
    }
    return Verdict::Parent;
}

}  // namespace

void BafParentSearch::clear()
{
    scans_.clear();
    newestMsScan_.clear();
}

void BafParentSearch::add(nolda::ScanBase* scan)
{
    if (isMsScan(*scan))
        newestMsScan_[scan->polarity()] = scans_.size();
    scans_.push_back(scan);
}

nolda::ScanBase* BafParentSearch::parentOf(int32_t msLevel, int32_t polarity, const std::vector<double>& precursors,
                                           const std::vector<double>& energies) const
{
    if (msLevel <= 1)
        return nullptr;
    if (msLevel != int32_t(precursors.size()) + 1 || energies.size() != precursors.size())
        throw Abort(QString("Inconsistent position and collision list: %1 %2")
                        .arg(msLevel)
                        .arg(precursors.size())
                        .toStdString());
    // The walk from the newest scan back ends at the newest MS scan of the polarity, the parent when no
    // candidate after it fits. The scans after it are MS/MS scans or scans of the other polarity, so at
    // level 2, whose candidates are MS scans, there is nothing to walk.
    const auto newestMs = newestMsScan_.find(polarity);
    nolda::ScanBase* msParent = newestMs == newestMsScan_.end() ? nullptr : scans_[newestMs->second];
    if (msLevel == 2)
        return msParent;
    const std::size_t end = newestMs == newestMsScan_.end() ? 0 : newestMs->second + 1;
    for (std::size_t i = scans_.size(); i > end; --i) {
        nolda::ScanBase* scan = scans_[i - 1];
        if (scan->polarity() != polarity || scan->massSpecPos() != msLevel - 1)
            continue;
        switch (verifyCandidate(scan, msLevel, precursors, energies)) {
            case Verdict::Parent:
                return scan;
            case Verdict::EndOfSearch:
                return nullptr;
            case Verdict::Rejected:
                break;
        }
    }
    return msParent;
}

}  // namespace orvo
