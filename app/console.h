// The program's two standard streams. Everything the program prints goes through one Console, so the
// order of lines is kept and tests can record what a run prints without starting a process.
#pragma once

#include <QByteArray>
#include <QString>

class Console {
public:
    virtual ~Console() = default;

    // Writes the UTF-8 bytes of `line` and an end of line, then flushes.
    void printOut(const QString& line);
    void printErr(const QString& line);

    // The process's standard output and standard error.
    static Console& standard();

protected:
    virtual void writeOut(const QByteArray& bytes) = 0;
    virtual void writeErr(const QByteArray& bytes) = 0;
};
