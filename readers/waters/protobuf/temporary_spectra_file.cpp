/*
 * Creates the temporary spectra file. It draws random names until an exclusive create succeeds or
 * fails for some reason other than the name being taken. Only a created file is registered with
 * interrupt_cleanup. The destructor closes the file, removes it, and then releases that
 * registration.
 */
#include "readers/waters/protobuf/temporary_spectra_file.h"

#include "diag/interrupt_cleanup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QThread>
#include <random>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace orvo {

namespace {

constexpr int kRandomLetters = 6;
// Names already taken are drawn again; a directory where this many draws all fail is not usable.
constexpr int kMaxDraws = 1000;

// The generator is a function-local static, so it is seeded once per process from the time, the
// thread id and the pid. Six letters from 52 give 52^6, about 19.8 billion, names.
QString randomLetters()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mt19937 generator(uint32_t(QDateTime::currentMSecsSinceEpoch()) +
                                  uint32_t(quintptr(QThread::currentThreadId())) +
                                  uint32_t(QCoreApplication::applicationPid()));
    QString text;
    for (int i = 0; i < kRandomLetters; ++i)
        text += QLatin1Char(letters[generator() % 52]);
    return text;
}

enum class Creation { Created, NameTaken, Failed };

// Creates `path` only if nothing (not even a dangling link) has that name, with owner-only access.
Creation createExclusively(QFile& file, const QString& path)
{
#ifdef Q_OS_UNIX
    // O_CREAT with O_EXCL fails with EEXIST when the name exists, even as a dangling link, so an
    // existing path is never opened. Mode 0600 limits access to the owner. O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return errno == EEXIST ? Creation::NameTaken : Creation::Failed;
    // With AutoCloseHandle, closing the QFile also closes the descriptor. If QFile cannot adopt
    // it, the descriptor is closed by hand and the file just created is removed.
    if (!file.open(descriptor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        QFile::remove(path);
        return Creation::Failed;
    }
    return Creation::Created;
#else
    // NewOnly makes open fail when the file already exists; exists() then tells a taken name apart
    // from any other failure.
    file.setFileName(path);
    if (file.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return Creation::Created;
    return QFile::exists(path) ? Creation::NameTaken : Creation::Failed;
#endif
}

}  // namespace

TemporarySpectraFile::TemporarySpectraFile(const QString& prefix, const QString& failureMessage)
{
    const QDir directory(QDir::tempPath());
    // A taken name leads to another draw; any other failure stops the loop at once, because more
    // names would not help.
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        path_ = directory.filePath(prefix + randomLetters() + QStringLiteral(".bin"));
        const Creation creation = createExclusively(file_, path_);
        if (creation == Creation::Created) {
            cleanupSlot_ = interrupt_cleanup::add(path_);
            return;
        }
        if (creation == Creation::Failed)
            break;
    }
    // The message names the last path tried.
    throw failureMessage.arg(path_);
}

// The interrupt registration is released only after the file is removed, so it stays covered until
// it is gone.
TemporarySpectraFile::~TemporarySpectraFile()
{
    file_.close();
    QFile::remove(path_);
    interrupt_cleanup::release(cleanupSlot_);
}

}  // namespace orvo
