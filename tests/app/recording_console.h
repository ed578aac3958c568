// A console that keeps what a piece of the program prints, line by line.
#pragma once

#include "app/console.h"

#include <QStringList>

class RecordingConsole : public Console {
public:
    QStringList outLines() const { return lines(out_); }
    QStringList errLines() const { return lines(err_); }

protected:
    void writeOut(const QByteArray& bytes) override { out_ += bytes; }
    void writeErr(const QByteArray& bytes) override { err_ += bytes; }

private:
    static QStringList lines(const QByteArray& bytes)
    {
        QStringList result = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    QByteArray out_;
    QByteArray err_;
};
