// The exact copy of a document, taken while SQLite's read lock keeps it consistent.
#pragma once

#include <QString>

namespace orvo {

// Copies the document `source` byte for byte into the open file `destination`. The copy is taken
// under a read lock on `source`: a hot journal left there by a killed writer is rolled back first, and
// a writer cannot commit while the bytes are read, so the copy is one consistent state of the document.
// False, with `error` set, when `source` is no SQLite database, is locked by a writer for longer than
// `busyTimeoutMs`, or cannot be read, or `destination` cannot be written.
bool copyDocument(const QString& source, int destination, int busyTimeoutMs, QString& error);

}  // namespace orvo
