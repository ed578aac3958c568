#include "document/staged_file.h"

#include "diag/interrupt_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace orvo {
namespace {

// Room for the ".XXXXXX.partial" ending within the 255 bytes a file name may have.
constexpr int kLongestKeptName = 200;
const char kTemporarySuffix[] = ".partial";

QString systemError()
{
    return qt_error_string(errno);
}

// Keeps SIGINT, SIGTERM and SIGHUP waiting while it lives: a file created in that time is registered
// for removal before an interrupt can end the process.
class InterruptsHeld {
public:
    InterruptsHeld()
    {
        sigset_t held;
        sigemptyset(&held);
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&held, signalNumber);
        sigprocmask(SIG_BLOCK, &held, &saved_);
    }
    ~InterruptsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t saved_;
};

// Gives the new file at `fd` the owner, group and permissions of the file it replaces, so that the
// people who could read the old document can read the new one (a document of another user replaced
// by root would otherwise become root's, keeping a mode like 0640 that shuts its owner out). Owner and
// group carry over where the system allows it (always for root, the group for a member of it);
// otherwise the file stays the writer's own. A new file gets the permissions any new file would get
// under the umask.
bool takeOverOwnershipAndPermissions(int fd, const QByteArray& target)
{
    struct stat replaced {};
    if (::stat(target.constData(), &replaced) != 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        return ::fchmod(fd, 0666 & ~mask) == 0;
    }
    // Changing the owner clears set-id bits, so it comes before the permissions.
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), replaced.st_gid);
    return ::fchmod(fd, replaced.st_mode & 07777) == 0;
}

// Makes a rename in `directory` survive a power loss. Some file systems cannot sync a directory; the
// rename has happened anyway, so that is no failure.
void syncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

StagedFile::~StagedFile()
{
    discard();
}

bool StagedFile::create(const QString& target)
{
    discard();
    error_.clear();
    const QFileInfo info(target);
    QByteArray pattern =
        QFile::encodeName(info.absolutePath() + QLatin1Char('/') + info.fileName().left(kLongestKeptName) +
                          QStringLiteral(".XXXXXX") + QLatin1String(kTemporarySuffix));
    const InterruptsHeld held;
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(sizeof kTemporarySuffix) - 1, O_CLOEXEC);
    if (fd < 0)
        return fail(
            QStringLiteral("Unable to create a temporary file in '%1': %2").arg(info.absolutePath(), systemError()));
    descriptor_ = fd;
    target_ = target;
    encodedPath_ = pattern;
    path_ = QFile::decodeName(pattern);
    cleanupSlot_ = interrupt_cleanup::add(path_);
    return true;
}

bool StagedFile::isUntouched() const
{
    struct stat created {};
    struct stat named {};
    return descriptor_ >= 0 && ::fstat(descriptor_, &created) == 0 && ::lstat(encodedPath_.constData(), &named) == 0 &&
           created.st_dev == named.st_dev && created.st_ino == named.st_ino;
}

bool StagedFile::adoptFileAtPath()
{
    if (descriptor_ < 0)
        return false;
    const int fd = ::open(encodedPath_.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(descriptor_);
    descriptor_ = fd;
    return true;
}

bool StagedFile::publish()
{
    if (!isUntouched())
        return fail(QStringLiteral("The temporary file '%1' was removed or replaced by another program").arg(path_));
    if (::fsync(descriptor_) != 0)
        return fail(QStringLiteral("Unable to write '%1' to disk: %2").arg(path_, systemError()));
    const QByteArray encodedTarget = QFile::encodeName(target_);
    if (!takeOverOwnershipAndPermissions(descriptor_, encodedTarget))
        return fail(QStringLiteral("Unable to set the permissions of '%1': %2").arg(path_, systemError()));
    if (::rename(encodedPath_.constData(), encodedTarget.constData()) != 0)
        return fail(QStringLiteral("Unable to rename '%1' to '%2': %3").arg(path_, target_, systemError()));
    // Unregistered only now: an interrupt before the rename still removes the temporary file.
    releaseCleanup();
    ::close(descriptor_);
    descriptor_ = -1;
    syncDirectory(QFileInfo(target_).absolutePath());
    return true;
}

void StagedFile::discard()
{
    if (descriptor_ < 0)
        return;
    // A file another program put at our name is its own.
    if (isUntouched())
        ::unlink(encodedPath_.constData());
    releaseCleanup();
    ::close(descriptor_);
    descriptor_ = -1;
}

void StagedFile::releaseCleanup()
{
    interrupt_cleanup::release(cleanupSlot_);
    cleanupSlot_ = -1;
}

bool StagedFile::fail(const QString& what)
{
    error_ = what;
    discard();
    return false;
}

}  // namespace orvo
