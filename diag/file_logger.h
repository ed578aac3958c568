// The log file of a run: opened (truncated) once, written one line at a time and flushed after every
// line, so the file is complete up to the last message even when the process ends abruptly.
#pragma once

#include <QObject>
#include <QString>

class QFile;

namespace orvo {

class FileLogger : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(FileLogger)
public:
    explicit FileLogger(QObject* parent = nullptr);
    ~FileLogger() override;

    // Closes the current file if any, then opens `path` for writing in text mode, replacing an
    // existing file. On failure prints a Qt debug line "--> " + the reason and returns false.
    bool open(const QString& path);
    // Appends `line` and an end of line, then flushes. False when the line could not be written
    // (full disk, failing device); errorString() then says why.
    bool write(const QString& line);
    QString fileName() const;
    QString errorString() const;
    void close();
    bool isOpen() const;

private:
    QFile* file_;
};

}  // namespace orvo
