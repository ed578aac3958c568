#include "document/replacement_guard.h"

#include "diag/log.h"
#include "document/output_target.h"
#include "document/staged_file.h"

#include <sqlite3.h>
#include <QFile>

namespace orvo {
namespace {

bool isBusy(int resultCode)
{
    return resultCode == SQLITE_BUSY || resultCode == SQLITE_LOCKED;
}

}  // namespace

QString documentInUseText(const QString& path)
{
    return QStringLiteral("The document '%1' is in use by another process; try again when that process has finished")
        .arg(path);
}

bool publishDocument(StagedFile& staged, const QString& shownName, int busyTimeoutMs)
{
    ReplacementGuard guard;
    if (!guard.acquire(staged.target(), busyTimeoutMs)) {
        log(kelt::log::ERROR, documentInUseText(shownName));
        return false;
    }
    if (!staged.publish()) {
        log(kelt::log::ERROR, QStringLiteral("Couldn't put the new document in place of %1. Error: %2")
                                  .arg(shownName, staged.errorText()));
        return false;
    }
    return true;
}

ReplacementGuard::~ReplacementGuard()
{
    release();
}

bool ReplacementGuard::acquire(const QString& target, int busyTimeoutMs)
{
    release();
    if (inspectOutputTarget(target) == OutputTargetKind::SQLiteFile && !lockOldDocument(target, busyTimeoutMs))
        return false;
    // With the old document locked, or with none there, no journal beside it is anybody's work in
    // progress: it can only be a leftover that would be played into the new document.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QLatin1String(suffix));
    return true;
}

bool ReplacementGuard::lockOldDocument(const QString& target, int busyTimeoutMs)
{
    // An old file SQLite cannot open or lock for another reason than a lock (damaged, read-only) has
    // no writer to protect: it is replaced all the same.
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &oldDocument_, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        release();
        return true;
    }
    sqlite3_busy_timeout(oldDocument_, busyTimeoutMs);
    // Leaving WAL mode (a document written by another program) checkpoints and removes its -wal file;
    // for any other document this changes nothing.
    int result = sqlite3_exec(oldDocument_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    // The write lock keeps other writers out; readers may go on reading the old file.
    if (result == SQLITE_OK)
        result = sqlite3_exec(oldDocument_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (isBusy(result)) {
        release();
        return false;
    }
    if (result != SQLITE_OK)
        release();
    return true;
}

void ReplacementGuard::release()
{
    if (oldDocument_ == nullptr)
        return;
    // Nothing was written: ending the transaction without a commit leaves the old file as it was.
    sqlite3_exec(oldDocument_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(oldDocument_);
    oldDocument_ = nullptr;
}

}  // namespace orvo
