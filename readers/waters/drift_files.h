// The drift-time files of a Waters ion-mobility raw directory.
#pragma once

#include <QString>

namespace orvo {

// The number of entries of `directory` named "*.cdt" or "*.CDT" (exactly these two spellings, as the
// acquisition software writes them): one per ion-mobility function. 0 when the directory is missing.
int driftFileCount(const QString& directory);

}  // namespace orvo
