// Reference files too large to keep plain in the repository are stored zstd-compressed; tests read
// them whole into memory.
#pragma once

#include <QByteArray>
#include <QString>

namespace testsupport {

// The decompressed content of the zstd file `path`. Throws std::runtime_error naming the file when it
// cannot be read or is not a complete zstd stream.
QByteArray readZstdFile(const QString& path);

}  // namespace testsupport
