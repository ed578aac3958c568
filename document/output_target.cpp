/*
 * Finds the file a document path leads to and classifies what lies there. resolveOutputTarget
 * makes the path absolute, follows symbolic links for at most 40 hops, then canonicalizes only the
 * directory, so the last name is kept as the last link gave it. inspectOutputTarget stats that
 * result and reads its first 16 bytes to tell a SQLite file from any other.
 * describeUnreplaceableKind words the kinds a document cannot replace.
 */
#include "document/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstring>

namespace orvo {
namespace {

// Linux gives up on chains longer than this (ELOOP); so do we.
constexpr int kMostLinksFollowed = 40;

// The target of the symbolic link at `path`, or an empty text when `path` is no link.
QString linkTarget(const QString& path)
{
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    // A length equal to the buffer may be cut short, so it is treated like an error; any failure,
    // such as a path that is no link, gives an empty text.
    if (length <= 0 || length == static_cast<ssize_t>(sizeof buffer))
        return QString();
    return QFile::decodeName(QByteArray(buffer, static_cast<int>(length)));
}

bool beginsWithSQLiteHeader(int fd, bool& readable)
{
    // All 16 bytes, the zero included, are compared. readable turns false only when pread fails; a
    // file shorter than 16 bytes is readable but not SQLite.
    static const char header[16] = "SQLite format 3";  // 15 letters and the terminating zero byte
    char first[sizeof header];
    const ssize_t got = ::pread(fd, first, sizeof first, 0);
    readable = got >= 0;
    return got == static_cast<ssize_t>(sizeof first) && std::memcmp(first, header, sizeof header) == 0;
}

}  // namespace

QString resolveOutputTarget(const QString& path)
{
    QString target = QFileInfo(path).absoluteFilePath();
    // After 40 hops the loop stops and keeps whatever path it reached. A relative target is joined
    // to the link's directory: /data/out.db leading to ../keep/out.db becomes
    // /data/../keep/out.db.
    for (int followed = 0; followed < kMostLinksFollowed; ++followed) {
        const QString next = linkTarget(target);
        if (next.isEmpty())
            break;
        target = QFileInfo(next).isAbsolute() ? next : QFileInfo(target).absolutePath() + QLatin1Char('/') + next;
    }
    const QFileInfo info(target);
    // canonicalFilePath resolves links and ".." in the directory and is empty when the directory
    // does not exist; then the cleaned path is used. The root case avoids a doubled slash.
    const QString directory = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (directory.isEmpty())
        return QDir::cleanPath(target);
    return directory == QLatin1String("/") ? directory + info.fileName()
                                           : directory + QLatin1Char('/') + info.fileName();
}

OutputTargetKind inspectOutputTarget(const QString& target)
{
    const QByteArray encoded = QFile::encodeName(target);
    struct stat status {};
    // stat follows links; only ENOENT means Missing, any other error (no permission, say)
    // Unreadable.
    if (::stat(encoded.constData(), &status) != 0)
        return errno == ENOENT ? OutputTargetKind::Missing : OutputTargetKind::Unreadable;
    if (S_ISDIR(status.st_mode))
        return OutputTargetKind::Directory;
    if (!S_ISREG(status.st_mode))
        return OutputTargetKind::Special;
    // An empty file is classified without opening it.
    if (status.st_size == 0)
        return OutputTargetKind::EmptyFile;
    // Opening a regular file for reading has no side effect (the kind was checked above).
    const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return OutputTargetKind::Unreadable;
    bool readable = false;
    const bool sqlite = beginsWithSQLiteHeader(fd, readable);
    ::close(fd);
    if (!readable)
        return OutputTargetKind::Unreadable;
    return sqlite ? OutputTargetKind::SQLiteFile : OutputTargetKind::OtherFile;
}

QString describeUnreplaceableKind(OutputTargetKind kind)
{
    // Any kind other than Directory gets the device text, so only Directory and Special get a
    // fitting description.
    return kind == OutputTargetKind::Directory ? QStringLiteral("a directory")
                                               : QStringLiteral("a device, FIFO or socket, not a regular file");
}

}  // namespace orvo
