// The console side of the log: prints the registry's messages on standard output according to the
// verbosity and quiet settings, copies every message to the log file when one is open, and prints the
// progress steps at the highest verbosity.
#pragma once

#include "app/console.h"
#include "diag/log.h"
#include "diag/progress.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace orvo {
class FileLogger;
}

class Logger : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(Logger)
public:
    explicit Logger(QObject* parent = nullptr, Console& console = Console::standard());

    // Starts receiving the registry's messages; messages logged before are lost.
    void attachToRegistry();
    // Ends the run's logging: stops file logging when a file is open, then detaches from the registry.
    void shutdown();

    // The file that startFileLogging(path) writes: ".log" is added when the file name has no suffix.
    static QString logFileName(const QString& path);

    int32_t verbosityLevel() const { return verbosity_; }
    bool isQuiet() const { return quiet_; }
    bool isFileLogging() const;

public slots:
    // Keeps `level` within 1..3.
    void setVerbosityLevel(int level);
    void setQuietMode(bool quiet);
    // Opens the log file (".log" added when the file name has no suffix); on failure warns and goes
    // on with the console only.
    void startFileLogging(const QString& path);
    void stopFileLogging();
    void printMessage(kelt::log::LEVEL l, const QString& mess, int sender);
    void printProgressStart(orvo::Progress::size_type stepCount, const QString& message);
    void printProgressPos(orvo::Progress::size_type position);

private:
    void printLine(const QString& line);
    // A log file that cannot be written (full disk, failing device) is closed with a warning, so the
    // user learns that the file is incomplete.
    void giveUpFileLogging();

    int32_t verbosity_ = 1;
    bool quiet_ = false;
    orvo::Log* log_;
    orvo::FileLogger* fileLogger_;
    Console& console_;
};
