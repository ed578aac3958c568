#include "app/environment_options.h"

#include "diag/log.h"

#include <QProcess>
#include <cmath>

namespace {

const QString kConvertUV = QStringLiteral("VENTREL_OPTION_CONVERT_UV");
const QString kUvMsScanRatio = QStringLiteral("VENTREL_OPTION_UVMS_SCAN_RATIO");
const QString kFilterThreshold = QStringLiteral("VENTREL_OPTION_FILTER_THRESHOLD");
const QString kFilterMethod = QStringLiteral("VENTREL_OPTION_FILTER_METHOD");

// Applies one variable to `settings`. Returns false when its value does not convert; variables that
// are not ours are ignored and succeed.
bool applyVariable(const QString& name, const QString& value, RunSettings& settings)
{
    bool ok = true;
    if (name == kConvertUV) {
        const int number = value.toInt(&ok, 10);
        if (ok)
            settings.convertUV = number != 0;
    } else if (name == kUvMsScanRatio) {
        const int number = value.toInt(&ok, 10);
        if (ok)
            settings.uvMsRatio = number;
    } else if (name == kFilterThreshold) {
        const double number = value.toDouble(&ok);
        // "nan" and "inf" are not decimal numbers; a threshold must be one.
        ok = ok && std::isfinite(number);
        if (ok)
            settings.filterThreshold = number;
    } else if (name == kFilterMethod) {
        if (value == QLatin1String("threshold"))
            settings.filterMethod = RunSettings::FixedThreshold;
        else if (value == QLatin1String("auto"))
            settings.filterMethod = RunSettings::AutomaticThreshold;
        else
            ok = false;
    }
    return ok;
}

}  // namespace

RunSettings applyEnvironment(const RunSettings& commandLine, const QStringList& environment)
{
    RunSettings settings = commandLine;
    for (const QString& entry : environment) {
        // NAME=VALUE; anything after a second "=" is not part of the value.
        const QStringList parts = entry.split(QLatin1Char('='));
        const QString name = parts.value(0);
        const QString value = parts.value(1);
        if (!applyVariable(name, value, settings)) {
            orvo::log(kelt::log::WARNING, QStringLiteral("Unable to convert ") + name + QStringLiteral(" value"));
            return commandLine;
        }
    }
    return settings;
}

RunSettings applyEnvironment(const RunSettings& commandLine)
{
    return applyEnvironment(commandLine, QProcess::systemEnvironment());
}
