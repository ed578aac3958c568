/*
 * Counts a directory's drift-time files with one QDir listing; hidden and system entries count
 * too, the dot entries do not.
 */
#include "readers/waters/drift_files.h"

#include <QDir>

namespace orvo {

int driftFileCount(const QString& directory)
{
    const QDir dir(directory);
    const QStringList entries =
        dir.entryList({QStringLiteral("*.cdt"), QStringLiteral("*.CDT")},
                      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    return entries.size();
}

}  // namespace orvo
