// Makes an existing path safe to be replaced by a finished new document.
//
// Two things at the target could hurt: another process still appending to the old document (its rows
// would go to a file nobody can reach any more) and journal files left beside it by a killed writer
// (SQLite would play them back into the new document at its next open and corrupt it). The guard takes
// the old document's write lock (readers do not stop it), which also rolls a hot journal back into the
// old file where it belongs, and removes journal files that belong to no document. It holds the lock until it is
// destroyed, so the rename happens while nobody else can write the old document.
#pragma once

#include <QString>
#include <QtGlobal>

struct sqlite3;

namespace orvo {

class StagedFile;

// The message of a document that another process holds locked.
QString documentInUseText(const QString& path);

// Puts the finished document `staged` in place of its target under a ReplacementGuard. False, logged
// with `shownName` (the output as the user named it), when another process holds the old document or
// the replacement failed; the target is then as it was.
bool publishDocument(StagedFile& staged, const QString& shownName, int busyTimeoutMs);

class ReplacementGuard {
public:
    ReplacementGuard() = default;
    // Releases the old document's lock.
    ~ReplacementGuard();
    Q_DISABLE_COPY(ReplacementGuard)

    // Prepares the resolved `target` for its replacement, waiting up to `busyTimeoutMs` for another
    // writer. False when another process keeps the old document locked.
    bool acquire(const QString& target, int busyTimeoutMs);

private:
    bool lockOldDocument(const QString& target, int busyTimeoutMs);
    void release();

    sqlite3* oldDocument_ = nullptr;
};

}  // namespace orvo
