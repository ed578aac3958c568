// Collects what the radio readers log while it lives.
#pragma once

#include "diag/log_registry.h"

#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

class RadioLogCapture : public kelt::log {
public:
    RadioLogCapture() { attach(this); }
    void notify(LEVEL level, const std::string& message, int32_t) override
    {
        entries.emplace_back(level, QString::fromStdString(message));
    }
    // The messages of one level, in order.
    QStringList at(LEVEL level) const
    {
        QStringList messages;
        for (const auto& entry : entries)
            if (entry.first == level)
                messages << entry.second;
        return messages;
    }
    // Every warning and error (what the user sees at the default verbosity), in order.
    QStringList problems() const
    {
        QStringList messages;
        for (const auto& entry : entries)
            if (entry.first >= WARNING)
                messages << entry.second;
        return messages;
    }

    std::vector<std::pair<LEVEL, QString>> entries;
};
