// What the readers of Waters MassLynx raw directories share: the settings the dispatcher hands over
// before a conversion, the filter results it reads back afterwards, and the progress signals.
#pragma once

#include "processing/scan_group_signal_filter.h"
#include "readers/waters/scan_rate_thinning.h"
#include "readers/waters/waters_analog_step.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <vector>

namespace orvo {

// Progress: convertStarted("converting: " + path, the number of steps), then convertAdvanced(position)
// once per step (not while the run's progress reports an abort; the position still counts), and
// convertFinished.
class WatersConverterBase : public QObject {
    Q_OBJECT
public:
    ~WatersConverterBase() override;

    // Thinning to `base` + `logCoefficient`·ln(function duration) scans per minute; a base of 0 or
    // less keeps every scan.
    void setScanRateReduction(double base, double logCoefficient);
    // Kept for the run's record; no Waters reader thins UV scans by it.
    void setUvMsRatio(int32_t ratio);
    void setSignalThreshold(double threshold);
    // 2: a threshold computed per scan group from its intensities; any other value: fixed thresholds.
    void setFilterMode(int32_t mode);
    void setLockMass(double mass, double tolerance);
    // Keep profile spectra as they are instead of centroiding them.
    void setKeepProfile(bool keep);
    // The analog channel holding the radio trace (a -M digit); kRadioChannelsByDescription by default.
    void setAnalogChannel(int channel);

    // The threshold used for each filtered scan group, in order.
    std::vector<double> thresholds() const;
    // Scans dropped by thinning / scans counted, of the last raw directory read.
    double discardedFraction() const;

signals:
    void convertStarted(const QString& msg, unsigned int stepCount);
    void convertAdvanced(unsigned int position);
    void convertFinished();

public slots:
    // One more step of the conversion.
    void advance();

protected:
    explicit WatersConverterBase(QObject* parent);

    struct Settings {
        ScanRateReduction reduction;
        int32_t uvMsRatio = 0;
        double lockMass = 0.0;
        double lockMassTolerance = 0.0;
        bool keepProfile = false;
        int analogChannel = kRadioChannelsByDescription;
    };
    const Settings& settings() const { return settings_; }
    ScanGroupSignalFilter& signalFilter() { return signalFilter_; }

    // A new conversion: the position back to 0, no thresholds and no discarded scans yet.
    void restartResults();
    // The share of the counted scans that thinning left out; 0 when no scan was counted (an MRM
    // acquisition counts none), not the 0/0 that would be reported as "nan".
    void setDiscardedScans(int discarded, int counted)
    {
        discardedFraction_ = counted > 0 ? double(discarded) / double(counted) : 0.0;
    }

private:
    Settings settings_;
    ScanGroupSignalFilter signalFilter_;
    unsigned int position_ = 0;
    double discardedFraction_ = 0.0;
};

}  // namespace orvo
