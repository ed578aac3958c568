// Collects what the program logs while it lives, as "LEVEL message" lines (the console's tags).
#pragma once

#include "diag/log_registry.h"

#include <QString>
#include <QStringList>
#include <string>

class LogLines : public kelt::log {
public:
    LogLines() { attach(this); }
    void notify(LEVEL level, const std::string& message, int32_t) override
    {
        all << tag(level) + QLatin1Char(' ') + QString::fromStdString(message);
    }
    // Lines at WARNING level and above: what a user sees at the default verbosity.
    QStringList problems() const
    {
        QStringList lines;
        for (const QString& line : all)
            if (!line.startsWith(QLatin1String("DEBUG")) && !line.startsWith(QLatin1String("INFO")))
                lines << line;
        return lines;
    }
    QStringList all;

private:
    static QString tag(LEVEL level)
    {
        switch (level) {
            case DEBUG:
                return QStringLiteral("DEBUG");
            case INFO:
                return QStringLiteral("INFO");
            case WARNING:
                return QStringLiteral("WARNING");
            case ERROR:
                return QStringLiteral("ERROR");
            case CRITICAL:
                return QStringLiteral("CRITICAL");
        }
        return QString::number(level);
    }
};
