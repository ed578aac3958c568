/*
 * Keeps the registry of fuzz targets and the helpers they share: one Qt core application, one
 * scratch folder per process, inputs written there as files, one input split into two files and a
 * choice, and emptying the folder between runs.
 */
#include "fuzz/fuzz_support.h"

#include "fuzz/fuzz_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

std::vector<FuzzTarget>& fuzzTargets()
{
    // This is a function-local static, so registrations made from other files' static initializers
    // find the vector already built, whatever order they run in.
    static std::vector<FuzzTarget> targets;
    return targets;
}

namespace fuzzing {

namespace {

void discardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

}  // namespace

void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    // These are static because QCoreApplication keeps references to argc and argv for its whole
    // life.
    static int argc = 1;
    static char name[] = "ventrel-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
#ifdef VENTREL_LIBFUZZER
    qInstallMessageHandler(discardQtMessage);
#else
    (void)discardQtMessage;
#endif
}

QString scratchDirectory()
{
    static QTemporaryDir directory(QDir::tempPath() + QStringLiteral("/ventrel-fuzz-XXXXXX"));
    if (!directory.isValid())
        std::abort();  // a fuzzer without a place for its inputs would report nonsense
    return directory.path();
}

QString writeInput(const std::uint8_t* data, std::size_t size, const QString& name)
{
    const QString path = scratchDirectory() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    return path;
}

QString writeInput(const QByteArray& content, const QString& name)
{
    return writeInput(reinterpret_cast<const std::uint8_t*>(content.constData()), std::size_t(content.size()), name);
}

TwoFiles splitInput(const std::uint8_t* data, std::size_t size)
{
    TwoFiles files;
    if (size < 5)
        return files;
    files.choice = data[0];
    // Bytes 1 to 4 are read as a little-endian length. For example, 05 00 00 00 declares 5; with
    // 12 bytes in all, first gets min(5, 7) = 5 bytes and second gets the remaining 2.
    const std::size_t declared =
        std::size_t(data[1]) | std::size_t(data[2]) << 8 | std::size_t(data[3]) << 16 | std::size_t(data[4]) << 24;
    const std::size_t firstSize = std::min(declared, size - 5);
    files.first = QByteArray(reinterpret_cast<const char*>(data + 5), int(firstSize));
    files.second = QByteArray(reinterpret_cast<const char*>(data + 5 + firstSize), int(size - 5 - firstSize));
    return files;
}

void clearScratchDirectory()
{
    QDir directory(scratchDirectory());
    for (const QFileInfo& entry : directory.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // Directories are removed with their contents, but a link to a directory is removed as a
        // link, so its target is not followed.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

}  // namespace fuzzing
