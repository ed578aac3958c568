#include "app/drift_files.h"

#include <QDir>

bool hasDriftFiles(const QString& directory)
{
    const QDir dir(directory);
    // Exactly these two spellings, as the acquisition software writes them.
    const QStringList entries =
        dir.entryList({QStringLiteral("*.cdt"), QStringLiteral("*.CDT")},
                      QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    return !entries.isEmpty();
}
