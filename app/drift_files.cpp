/*
 * Drift data is present exactly when orvo::driftFileCount returns more than zero.
 */
#include "app/drift_files.h"

#include "readers/waters/drift_files.h"

bool hasDriftFiles(const QString& directory)
{
    return orvo::driftFileCount(directory) > 0;
}
