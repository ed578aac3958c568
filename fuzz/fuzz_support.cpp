#include "fuzz/fuzz_support.h"

#include "fuzz/fuzz_target.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

std::vector<FuzzTarget>& fuzzTargets()
{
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

void clearScratchDirectory()
{
    QDir directory(scratchDirectory());
    for (const QFileInfo& entry : directory.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

}  // namespace fuzzing
