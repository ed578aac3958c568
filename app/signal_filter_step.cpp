/*
 * Builds the two filter report lines, and runs the acquisition filter with the run settings before
 * logging its thresholds and discarded fraction.
 */
#include "app/signal_filter_step.h"

#include "diag/log.h"
#include "processing/acquisition_filter.h"

#include <QStringList>

QString thresholdsMessage(const std::vector<double>& thresholds)
{
    QStringList values;
    for (double threshold : thresholds)
        values << QString::number(threshold, 'g', 6);
    return QStringLiteral("Signal filter threshold set to: ") + values.join(QLatin1Char(' '));
}

QString discardedMessage(double discardedFraction)
{
    // A fraction of 0.25 prints as "25.0".
    return QStringLiteral("Percent of full scans discarded equal to: ") +
           QString::number(discardedFraction * 100.0, 'f', 1);
}

void logFilterResults(const std::vector<double>& thresholds, double discardedFraction)
{
    orvo::log(kelt::log::INFO, thresholdsMessage(thresholds));
    orvo::log(kelt::log::INFO, discardedMessage(discardedFraction));
}

void applySignalFilter(Application* /*application*/, nolda::Acquisition& acquisition, const RunSettings& settings)
{
    orvo::AcquisitionFilter filter(settings.filterThreshold, settings.scanRateBase, settings.scanRateLogCoefficient);
    // Only the two known method values are passed on; any other value leaves the filter with the
    // method it was constructed with.
    if (settings.filterMethod == RunSettings::FixedThreshold ||
        settings.filterMethod == RunSettings::AutomaticThreshold)
        filter.setMethod(settings.filterMethod);
    filter.apply(acquisition);
    logFilterResults(filter.thresholds(), filter.discardedFraction());
}
