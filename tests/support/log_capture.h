// Captures what is logged through the kelt::log registry while it lives: the level and text of every
// message, in order. Header-only on purpose: it needs the diag module, which not every test links.
#pragma once

#include "diag/log_registry.h"
#include "support/qt_printers.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct LogEntry {
    kelt::log::LEVEL level;
    QString text;

    bool operator==(const LogEntry& other) const { return level == other.level && text == other.text; }
    bool operator!=(const LogEntry& other) const { return !(*this == other); }
};

// "[5] text": the level by number, as a level between or outside the named ones has no name.
inline std::ostream& operator<<(std::ostream& out, const LogEntry& entry)
{
    return out << "[" << static_cast<int32_t>(entry.level) << "] " << entry.text.toStdString();
}

// The console's tag of a level ("WARNING"); levels without a name give their number.
inline QString logTag(kelt::log::LEVEL level)
{
    switch (level) {
        case kelt::log::DEBUG:
            return QStringLiteral("DEBUG");
        case kelt::log::INFO:
            return QStringLiteral("INFO");
        case kelt::log::WARNING:
            return QStringLiteral("WARNING");
        case kelt::log::ERROR:
            return QStringLiteral("ERROR");
        case kelt::log::CRITICAL:
            return QStringLiteral("CRITICAL");
    }
    return QString::number(level);
}

class LogCapture : public kelt::log {
public:
    LogCapture() { attach(this); }
    // A copy would not be attached, yet its destruction would detach: entries are copied instead.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void notify(LEVEL level, const std::string& message, int32_t) override
    {
        entries.push_back({level, QString::fromStdString(message)});
    }

    // The texts of every message, in order.
    QStringList texts() const
    {
        return textsWhere([](LEVEL) { return true; });
    }
    // The texts logged at exactly `level`, in order.
    QStringList at(LEVEL level) const
    {
        return textsWhere([level](LEVEL entryLevel) { return entryLevel == level; });
    }
    // The texts logged at `lowest` or above, in order.
    QStringList atLeast(LEVEL lowest) const
    {
        return textsWhere([lowest](LEVEL entryLevel) { return entryLevel >= lowest; });
    }
    QStringList infos() const { return at(INFO); }
    QStringList warnings() const { return at(WARNING); }
    QStringList errors() const { return at(ERROR); }
    // Warnings and worse: what a user sees at the default verbosity.
    QStringList problems() const { return atLeast(WARNING); }

    // Every message as "TAG text" (see logTag), in order.
    QStringList lines() const
    {
        return linesWhere([](LEVEL) { return true; });
    }
    // The "TAG text" lines of warnings and worse.
    QStringList problemLines() const
    {
        return linesWhere([](LEVEL entryLevel) { return entryLevel >= WARNING; });
    }

    std::vector<LogEntry> entries;

private:
    template <typename Keep>
    QStringList textsWhere(Keep keep) const
    {
        QStringList texts;
        for (const LogEntry& entry : entries)
            if (keep(entry.level))
                texts << entry.text;
        return texts;
    }
    template <typename Keep>
    QStringList linesWhere(Keep keep) const
    {
        QStringList lines;
        for (const LogEntry& entry : entries)
            if (keep(entry.level))
                lines << logTag(entry.level) + QLatin1Char(' ') + entry.text;
        return lines;
    }
};

}  // namespace testsupport
