/*
 * Holds what the Waters readers share. The setters store values in settings_ or the signal filter
 * before a conversion, and restartResults clears the results at its start. advance counts steps
 * and emits progress. thresholds and discardedFraction read back what the last conversion left.
 */
#include "readers/waters/waters_converter_base.h"

#include "diag/progress.h"

namespace orvo {

WatersConverterBase::WatersConverterBase(QObject* parent) : QObject(parent) {}

WatersConverterBase::~WatersConverterBase() = default;

void WatersConverterBase::setScanRateReduction(double base, double logCoefficient)
{
    settings_.reduction = ScanRateReduction{base, logCoefficient};
}

void WatersConverterBase::setUvMsRatio(int32_t ratio)
{
    settings_.uvMsRatio = ratio;
}

void WatersConverterBase::setSignalThreshold(double threshold)
{
    signalFilter_.setThreshold(threshold);
}

void WatersConverterBase::setFilterMode(int32_t mode)
{
    signalFilter_.setMode(mode);
}

void WatersConverterBase::setLockMass(double mass, double tolerance)
{
    settings_.lockMass = mass;
    settings_.lockMassTolerance = tolerance;
}

void WatersConverterBase::setKeepProfile(bool keep)
{
    settings_.keepProfile = keep;
}

void WatersConverterBase::setAnalogChannel(int channel)
{
    settings_.analogChannel = channel;
}

std::vector<double> WatersConverterBase::thresholds() const
{
    return signalFilter_.thresholds();
}

double WatersConverterBase::discardedFraction() const
{
    return discardedFraction_;
}

void WatersConverterBase::advance()
{
    // The position advances even while an abort is reported, so the steps taken then still count
    // toward later positions.
    ++position_;
    if (!Progress::isAborted())
        emit convertAdvanced(position_);
}

void WatersConverterBase::restartResults()
{
    position_ = 0;
    // Thresholds from an earlier conversion are dropped, so thresholds() lists only this
    // conversion's groups.
    signalFilter_.clearThresholds();
    discardedFraction_ = 0.0;
}

}  // namespace orvo
