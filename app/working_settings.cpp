/*
 * Derives a conversion's working settings from the command line's: environment options are applied
 * first, then the automatic scan-rate mode overrides both scan-rate coefficients.
 */
#include "app/working_settings.h"

#include "app/environment_options.h"

namespace {

RunSettings withScanRateMode(RunSettings settings)
{
    // This runs after the environment step, so a base or coefficient set there is replaced as
    // well.
    if (settings.scanRateMode == RunSettings::AutomaticScanRate) {
        settings.scanRateBase = kAutomaticScanRateBase;
        settings.scanRateLogCoefficient = kAutomaticScanRateLogCoefficient;
    }
    return settings;
}

}  // namespace

RunSettings workingSettings(const RunSettings& commandLine)
{
    return withScanRateMode(applyEnvironment(commandLine));
}

RunSettings workingSettings(const RunSettings& commandLine, const QStringList& environment)
{
    return withScanRateMode(applyEnvironment(commandLine, environment));
}
