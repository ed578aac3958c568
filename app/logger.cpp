#include "app/logger.h"

#include "diag/file_logger.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

struct LevelStyle {
    const char* tag;
    int32_t minimumVerbosity;  // printed on the console from this verbosity on
};

// Levels 2 and 4 are not used by the program itself; they print like their neighbours above.
LevelStyle styleOf(int level)
{
    switch (level) {
        case 0:
            return {"[DEBUG]", 3};
        case 1:
            return {"[INFO]", 2};
        case 2:
        case 3:
            return {"[WARNING]", 1};
        case 4:
        case 5:
            return {"[ERROR]", 0};
        case 6:
            return {"[CRITICAL]", 0};
        default:
            return {"", 4};  // no tag, never on the console
    }
}

bool isDeviceOrPipe(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 &&
           (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode));
}

}  // namespace

Logger::Logger(QObject* parent, Console& console)
    : QObject(parent), log_(new orvo::Log(this)), fileLogger_(new orvo::FileLogger(this)), console_(console)
{
    connect(log_, &orvo::Log::notified, this, &Logger::printMessage);
}

void Logger::attachToRegistry()
{
    kelt::log::attach(log_);
}

void Logger::shutdown()
{
    if (fileLogger_->isOpen())
        stopFileLogging();
    kelt::log::detach(log_);
}

bool Logger::isFileLogging() const
{
    return fileLogger_->isOpen();
}

void Logger::setVerbosityLevel(int level)
{
    verbosity_ = level < 1 ? 1 : (level > 3 ? 3 : level);
}

void Logger::setQuietMode(bool quiet)
{
    quiet_ = quiet;
}

QString Logger::logFileName(const QString& path)
{
    // Only the file-name part counts: "dir.d/run" has no suffix of its own. A device or a pipe
    // (/dev/stderr, a FIFO) is written as named: a ".log" file beside it would be a stray file.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty() || isDeviceOrPipe(path))
        return path;
    return path + QStringLiteral(".log");
}

void Logger::startFileLogging(const QString& path)
{
    const QString fileName = logFileName(path);
    if (!fileName.isEmpty()) {
        if (fileLogger_->open(fileName)) {
            // Dispatched with the file already open, so this is the file's first line.
            orvo::log(kelt::log::INFO, QStringLiteral("Writing log to file '%1'").arg(fileName));
            return;
        }
    }
    orvo::log(kelt::log::WARNING,
              QStringLiteral("Unable to access file '%1', logging to file will be disabled...").arg(fileName));
}

void Logger::stopFileLogging()
{
    orvo::log(kelt::log::INFO, "Stop logging to file");
    fileLogger_->close();
}

void Logger::printMessage(kelt::log::LEVEL l, const QString& mess, int sender)
{
    const LevelStyle style = styleOf(l);
    if (verbosity_ >= style.minimumVerbosity)
        printLine(QString::fromLatin1(style.tag) + ' ' + mess);
    // The file receives every message, whatever the verbosity and quiet settings.
    if (!fileLogger_->isOpen())
        return;
    const QString line =
        QStringLiteral("[%1] [%2] %3 %4")
            .arg(QDateTime::currentDateTime().toString(Qt::TextDate),
                 QString::fromStdString(kelt::log::sourceName(sender)), QString::fromLatin1(style.tag), mess);
    if (!fileLogger_->write(line))
        giveUpFileLogging();
}

void Logger::giveUpFileLogging()
{
    // Closed first, so the warning goes to the console only instead of failing on the file again.
    const QString path = fileLogger_->fileName();
    const QString reason = fileLogger_->errorString();
    fileLogger_->close();
    orvo::log(kelt::log::WARNING,
              QStringLiteral("Unable to write to log file '%1' (%2), logging to file is stopped").arg(path, reason));
}

void Logger::printProgressStart(orvo::Progress::size_type, const QString&) {}

void Logger::printProgressPos(orvo::Progress::size_type position)
{
    if (verbosity_ > 2)
        printLine(QStringLiteral("# STEP %1 %2").arg(position).arg(orvo::Progress::totalStepCount()));
}

void Logger::printLine(const QString& line)
{
    if (!quiet_)
        console_.printOut(line);
}
