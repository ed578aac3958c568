// Whether a Waters raw directory holds ion-mobility (drift) data.
#pragma once

#include <QString>

// True when `directory` holds at least one entry named "*.cdt" or "*.CDT" (the drift-time files an
// ion-mobility acquisition writes beside its functions).
bool hasDriftFiles(const QString& directory);
