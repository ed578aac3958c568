// The common filter step of the conversion drivers and the two messages that report any filtering.
#pragma once

#include "app/run_settings.h"

#include <QString>
#include <vector>

class Application;

namespace nolda {
class Acquisition;
}

// "Signal filter threshold set to: " + the thresholds in general notation with 6 significant
// digits, separated by single blanks (nothing after the colon's blank when there are none).
QString thresholdsMessage(const std::vector<double>& thresholds);
// "Percent of full scans discarded equal to: " + fraction × 100 in fixed notation with 1 decimal
// ("nan" when no scan was counted).
QString discardedMessage(double discardedFraction);

// Logs both messages at the information level; also used for readers that filter while reading.
void logFilterResults(const std::vector<double>& thresholds, double discardedFraction);

// Filters and thins `acquisition` with the run's threshold, method and scan rate (the acquisition
// filter), then logs the thresholds used and the fraction of full scans discarded.
void applySignalFilter(Application* application, nolda::Acquisition& acquisition, const RunSettings& settings);
