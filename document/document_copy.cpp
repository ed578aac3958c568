#include "document/document_copy.h"

#include "document/replacement_guard.h"

#include <sqlite3.h>
#include <unistd.h>
#include <QFile>
#include <QtGlobal>
#include <cerrno>
#include <vector>

namespace orvo {
namespace {

constexpr int kCopyChunkBytes = 1 << 20;

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads the database file through SQLite's own handle: opening and closing a second descriptor on it
// would drop the locks SQLite holds (POSIX locks belong to the process and the file, not the handle).
bool copyFileBytes(sqlite3* db, int destination, QString& error)
{
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || file == nullptr ||
        file->pMethods == nullptr || file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        error = QStringLiteral("the file cannot be read");
        return false;
    }
    std::vector<char> chunk(kCopyChunkBytes);
    for (sqlite3_int64 offset = 0; offset < size; offset += kCopyChunkBytes) {
        const int length = static_cast<int>(qMin<sqlite3_int64>(kCopyChunkBytes, size - offset));
        if (file->pMethods->xRead(file, chunk.data(), length, offset) != SQLITE_OK) {
            error = QStringLiteral("the file cannot be read");
            return false;
        }
        if (!writeAll(destination, chunk.data(), static_cast<std::size_t>(length))) {
            error = qt_error_string(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

bool copyDocument(const QString& source, int destination, int busyTimeoutMs, QString& error)
{
    sqlite3* db = nullptr;
    // Read-write only so that a hot journal can be rolled back; nothing is written otherwise.
    int result = sqlite3_open_v2(QFile::encodeName(source).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        result = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    bool copied = false;
    if (result == SQLITE_BUSY || result == SQLITE_LOCKED)
        error = documentInUseText(source);
    else if (result != SQLITE_OK)
        error = QString::fromUtf8(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(result));
    else
        copied = copyFileBytes(db, destination, error);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return copied;
}

}  // namespace orvo
