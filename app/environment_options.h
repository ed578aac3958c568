// Environment variables that override four run settings for a conversion.
#pragma once

#include "app/run_settings.h"

#include <QStringList>

// The settings to use for a conversion: `commandLine` with the values of VENTREL_OPTION_CONVERT_UV,
// VENTREL_OPTION_UVMS_SCAN_RATIO, VENTREL_OPTION_FILTER_THRESHOLD and VENTREL_OPTION_FILTER_METHOD
// from the process environment applied. The first value that does not convert logs the warning
// "Unable to convert <name> value" and cancels every override, so `commandLine` is returned unchanged.
RunSettings applyEnvironment(const RunSettings& commandLine);

// The same over an explicit environment, entries of the form NAME=VALUE in the order given.
RunSettings applyEnvironment(const RunSettings& commandLine, const QStringList& environment);
