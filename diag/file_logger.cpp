#include "diag/file_logger.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

namespace orvo {

FileLogger::FileLogger(QObject* parent) : QObject(parent), file_(new QFile) {}

FileLogger::~FileLogger()
{
    close();
    delete file_;
}

bool FileLogger::open(const QString& path)
{
    close();
    file_->setFileName(path);
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qDebug().noquote() << "-->" << file_->errorString();
        return false;
    }
    return true;
}

bool FileLogger::write(const QString& line)
{
    if (!file_->isOpen())
        return false;
    QTextStream stream(file_);
    // UTF-8 like the console, so a path or message with non-ASCII characters reads the same in both
    // (the locale's codec may be plain ASCII and would turn such characters into '?').
    stream.setCodec("UTF-8");
    stream << line << '\n';
    stream.flush();
    return stream.status() == QTextStream::Ok && file_->flush();
}

QString FileLogger::fileName() const
{
    return file_->fileName();
}

QString FileLogger::errorString() const
{
    return file_->errorString();
}

void FileLogger::close()
{
    if (file_->isOpen())
        file_->close();
}

bool FileLogger::isOpen() const
{
    return file_->isOpen();
}

}  // namespace orvo
