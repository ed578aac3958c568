// A new document written by several steps, each of which opens and closes it, that takes the place of
// the file at its path only once every step has succeeded.
//
// The steps write a working document beside the target (a new document first, appends after it):
// until publish() the target stays exactly as it was, and a failure, an exception or an interrupt
// between two steps leaves no half of the output behind. The working document is removed on every way
// out but publish(), by an interrupt too (a killed process may leave it, like any temporary file).
#pragma once

#include "document/staged_file.h"

#include <QString>
#include <QtGlobal>

namespace orvo {

class DeferredDocument {
public:
    DeferredDocument() = default;
    // Removes the working document unless it was published.
    ~DeferredDocument();
    Q_DISABLE_COPY(DeferredDocument)

    // Reserves the working document for `path` (followed to its target like any output). False, logged
    // at ERROR level, when its directory does not allow it.
    bool begin(const QString& path);
    // Where the steps write: the first creates a new document there, the later ones append to it.
    const QString& workingPath() const { return working_.path(); }
    // Puts the working document in place of the target. False (logged) when it cannot; the target is
    // then as it was.
    bool publish();

private:
    void discard();

    QString shownName_;
    StagedFile working_;
    int journalCleanupSlot_ = -1;
};

}  // namespace orvo
