// The settings a conversion works with: the command line's, adjusted by the environment options and
// by the automatic scan rate.
#pragma once

#include "app/run_settings.h"

#include <QStringList>

// Scan-rate coefficients of the automatic rate (-R AUTO): base + coefficient × ln(duration in minutes).
constexpr double kAutomaticScanRateBase = 201.7;
constexpr double kAutomaticScanRateLogCoefficient = -45.6;

// A copy of `commandLine` with the environment options applied and, when the automatic scan rate was
// asked for, the automatic coefficients in place of whatever rate was given before.
RunSettings workingSettings(const RunSettings& commandLine);

// The same over an explicit environment (entries NAME=VALUE, in order).
RunSettings workingSettings(const RunSettings& commandLine, const QStringList& environment);
