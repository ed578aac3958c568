/*
 * All three message forms end in the std::string overload, which dispatches under the "ORVO"
 * source id; Log turns each registry notification back into a Qt signal.
 */
#include "diag/log.h"

namespace orvo {

void log(kelt::log::LEVEL level, const QString& message) { log(level, message.toUtf8().toStdString()); }

void log(kelt::log::LEVEL level, const char* message) { log(level, std::string(message ? message : "")); }

void log(kelt::log::LEVEL level, const std::string& message)
{
    // Registered once, on the first call; later calls reuse that id.
    static const int32_t sourceId = kelt::log::registerSource("ORVO");
    kelt::log::dispatch(level, message, sourceId);
}

Log::Log(QObject* parent) : QObject(parent) { qRegisterMetaType<kelt::log::LEVEL>("kelt::log::LEVEL"); }

void Log::notify(LEVEL level, const std::string& message, int32_t sourceId)
{
    emit notified(level, QString::fromUtf8(message.data(), static_cast<int>(message.size())), sourceId);
}

}  // namespace orvo
