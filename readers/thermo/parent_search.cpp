/*
 * Finds the parent of a new MS^n scan among the scans created so far, newest first. A scan of
 * another polarity is skipped. The first scan below level 2 ends the search and is returned,
 * whatever the new level. A scan at level − 1 is returned when its chain of ancestors matches.
 * precursors[k] and energies[k] belong to the scan at level k + 2.
 */
#include "readers/thermo/parent_search.h"

#include "diag/exceptions.h"
#include "model/scan.h"

#include <QString>
#include <cmath>

namespace orvo {

namespace {

constexpr double kPrecursorTolerance = 0.005;
constexpr double kEnergyTolerance = 0.5;

enum class Ancestry { Matches, Differs, BrokenChain };

// Whether the ancestors of `candidate` (a scan one level up) were isolated at the chain's precursors
// and energies, from generation level − 3 down to 0.
Ancestry ancestryOf(nolda::ScanBase* candidate, int level, const std::vector<double>& precursors,
                    const std::vector<double>& energies)
{
    nolda::ScanBase* ancestor = candidate;
    // For a new level-4 scan, the candidate at level 3 is checked against index 1 and its parent
    // at level 2 against index 0. At level 3 only the candidate is checked; at level 2 the loop
    // does not run.
    for (int k = level - 3; k >= 0; --k) {
        const auto* msms = dynamic_cast<const nolda::MSMSScan*>(ancestor);
        if (!msms)
            return Ancestry::BrokenChain;
        // An MS/MS ancestor without a parent never matches, even at the last generation checked.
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

nolda::ScanBase* findParentScan(const std::vector<nolda::ScanBase*>& createdScans, int level, int32_t polarity,
                                const std::vector<double>& precursors, const std::vector<double>& energies)
{
    if (level <= 1)
        return nullptr;
    // For example, level 3 needs exactly 2 precursors.
    if (std::size_t(level) != precursors.size() + 1)
        throw Abort(
            QString("Inconsistent position and collision list: %1 %2").arg(level).arg(precursors.size()).toStdString());
    if (energies.size() != precursors.size())
        throw Abort(QString("Inconsistent collision energy and array size: %1 %2")
                        .arg(energies.size())
                        .arg(precursors.size())
                        .toStdString());
    for (auto it = createdScans.rbegin(); it != createdScans.rend(); ++it) {
        nolda::ScanBase* scan = *it;
        if (scan->polarity() != polarity)
            continue;
        // Reached before any level − 1 candidate that is older, so a newer MS scan wins over it.
        if (scan->massSpecPos() < 2)
            return scan;
        if (scan->massSpecPos() != level - 1)
            continue;
        switch (ancestryOf(scan, level, precursors, energies)) {
            case Ancestry::Matches:
                return scan;
            case Ancestry::BrokenChain:
                // A non-MS/MS scan where the chain expects one ends the whole search with no
                // parent.
                return nullptr;
            case Ancestry::Differs:
                break;
        }
    }
    return nullptr;
}

}  // namespace orvo
