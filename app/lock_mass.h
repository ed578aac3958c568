// The lock mass of a Waters raw directory: the one given on the command line, or the one that suits
// the acquisition's polarity and electron-mass setting read from its "_extern.inf".
#pragma once

#include "app/run_settings.h"

#include <QString>

class Application;

// Leucine enkephalin reference masses.
constexpr double kLockMassPositive = 556.2771;
constexpr double kLockMassPositiveAdjusted = 556.2765;
constexpr double kLockMassNegative = 554.2615;
constexpr double kLockMassNegativeAdjusted = 554.262022;

// Logs "Preset lock mass: %1"; returns `settings.lockMass` when it is not 0. Otherwise reads
// `inputPath` + "/_extern.inf": a line starting with "Polarity" and containing "Negative" marks the run
// negative, one starting with "Electron Mass Adjusted" and containing "Yes" marks it adjusted; the
// matching reference mass is logged ("Lock mass used: %1") and returned. A directory without a
// readable "_extern.inf" gets the positive, unadjusted mass.
double resolveLockMass(Application* application, const QString& inputPath, const RunSettings& settings);
