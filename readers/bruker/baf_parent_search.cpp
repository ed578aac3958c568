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

nolda::ScanBase* findBafParent(const std::vector<nolda::ScanBase*>& createdScans, int32_t msLevel, int32_t polarity,
                               const std::vector<double>& precursors, const std::vector<double>& energies)
{
    if (msLevel <= 1)
        return nullptr;
    if (msLevel != int32_t(precursors.size()) + 1 || energies.size() != precursors.size())
        throw Abort(QString("Inconsistent position and collision list: %1 %2")
                        .arg(msLevel)
                        .arg(precursors.size())
                        .toStdString());
    for (auto it = createdScans.rbegin(); it != createdScans.rend(); ++it) {
        nolda::ScanBase* scan = *it;
        if (scan->polarity() != polarity)
            continue;
        if (scan->massSpecPos() < 2)
            return scan;
        if (scan->massSpecPos() != msLevel - 1)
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
    return nullptr;
}

}  // namespace orvo
