// The option arguments that carry more than one value: the filter (-f), the function roles (-F), the
// custom information (-i) and the UNIFI access (-U). Each applies its argument to the run settings and
// reports problems on the console's standard error.
#pragma once

#include "app/console.h"
#include "app/run_settings.h"

#include <QString>

// "AUTO", "THRESHOLD", a threshold, "AUTO:n", "FUNC:t1,t2,...", "FORCE:t" or "t:n".
void applyFilterArgument(const QString& argument, RunSettings& settings);

// Comma-separated role:function tokens with the roles le, he and lm (for example le:2,he:1,lm:3).
// The three function lists are emptied first. A bad token is reported and skipped; it is not an error.
void applyFunctionArgument(const QString& argument, RunSettings& settings, Console& console);

// "key:value|key:value|..." or "jsonfile:" followed by the path of a JSON file. Entries accumulate.
// Returns false on an error (reported on the console).
bool applyCustomInfoArgument(const QString& argument, RunSettings& settings, Console& console);

// "token:T|id:S|url:U|headers:H". Returns false on an error (reported on the console).
bool applyUnifiArgument(const QString& argument, RunSettings& settings, Console& console);
