// The reading library's logging functions and its registry listener.
#pragma once

#include "diag/log_registry.h"

#include <QObject>
#include <QString>
#include <string>

Q_DECLARE_METATYPE(kelt::log::LEVEL)

namespace orvo {

// Logs `message` at `level` under the source name "ORVO".
void log(kelt::log::LEVEL level, const QString& message);
void log(kelt::log::LEVEL level, const char* message);
void log(kelt::log::LEVEL level, const std::string& message);

// Listener that turns registry notifications into a Qt signal.
class Log : public QObject, public kelt::log {
    Q_OBJECT
public:
    explicit Log(QObject* parent = nullptr);
    void notify(LEVEL level, const std::string& message, int32_t sourceId) override;

signals:
    void notified(kelt::log::LEVEL level, const QString& message, int sourceId);
};

}  // namespace orvo
