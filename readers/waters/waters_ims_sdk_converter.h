// Reader of Waters MassLynx raw directories holding ion-mobility (drift-time) data.
#pragma once

#include "readers/waters/waters_converter_base.h"

#include <QString>
#include <cstdint>

namespace nolda {
class Acquisition;
}

namespace orvo {

// Fills one acquisition from one ion-mobility raw directory, one scan group per function. A function is
// counted for each "*.CDT" (or "*.cdt") drift file of the directory. In this order: the analog channel
// named with setAnalogChannel, if any, becomes the radio trace (channels are not picked by their
// description here); any lock-mass correction the acquisition carries is replaced by one for the lock
// mass handed over; every scan is indexed (thinned to the desired scan rate); then each function is
// read: its drift bins become the chunks of its scan group (SONAR or IM chunks), with a table of
// collisional cross sections per drift bin, and every kept scan becomes one scan per drift bin,
// centroided unless profile is kept. Each scan group is filtered by intensity once its scans are read.
//
// Progress: convertStarted with twice the scans of the counted functions, one step per scan indexed
// and one per scan visited when reading.
class WatersIMSDKConverter : public WatersConverterBase {
    Q_OBJECT
public:
    ~WatersIMSDKConverter() override;

    // Converts the raw directory `path` into `acquisition` (reset first; device Waters Q-TOF) and types
    // its scan groups. `convertUV` is accepted and ignored: ion-mobility directories are read without
    // their UV functions. Returns false after logging a failure (a library failure with the library's
    // message); the scans read before it stay. Abort exceptions pass through.
    bool convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution, int32_t mode,
                 double acquisitionTime);

protected:
    explicit WatersIMSDKConverter(QObject* parent);

    virtual void typeScanGroups(nolda::Acquisition& acquisition) const = 0;

private:
    class Conversion;
};

}  // namespace orvo
