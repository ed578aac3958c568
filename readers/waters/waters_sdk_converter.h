// Reader of Waters MassLynx raw directories (MSe, MRM, DDA and MS/MS acquisitions) through the
// MassLynxRaw access layer.
#pragma once

#include "readers/text/bounding_box.h"
#include "readers/waters/waters_converter_base.h"

#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace nolda {
class Acquisition;
}

namespace orvo {

// Fills one acquisition from one raw directory, or from several joined by "|" (their scans share one
// set of scan groups). Per directory, in this order: the analog (radio) channels, the library's
// lock-mass correction, the UV functions when asked for, then either the MRM chromatograms (mode MRM)
// or an index of every scan of the mass-spectrum functions, thinned to the desired scan rate, after
// which the kept scans are read: with saturation flags, centroided when profile, MS/MS scans below
// the MS scan just before them. Each scan group is filtered by intensity once its scans are read.
//
// The subclasses differ in the conversion's arguments and in how the finished groups are typed.
//
// Progress, per directory: convertStarted("converting: " + path, twice the scans counted), then
// convertAdvanced(position) once per indexed scan and once per scan visited when reading (the position
// counts on over all directories), and convertFinished.
class WatersSDKConverter : public WatersConverterBase {
    Q_OBJECT
public:
    ~WatersSDKConverter() override;

    // Fixed thresholds for some scan groups, by group id (in MSe data, one group per function).
    void setFunctionThresholds(const std::map<int32_t, double>& thresholds);

protected:
    explicit WatersSDKConverter(QObject* parent);

    struct Request {
        QString path;  // one raw directory, or several joined by "|"
        bool readUV = false;
        int32_t solution = 0;
        int32_t mode = 0;
        double acquisitionTime = 0.0;
        int32_t device = 0;
        std::vector<int32_t> highEnergyFunctions;  // 1-based; exempt from the m/z filter
        BoundingBoxTable boxes;
    };
    static Request makeRequest(const QString& path, bool readUV, int32_t solution, int32_t mode, double acquisitionTime,
                               int32_t device);

    // Converts the request into `acquisition` (reset first) and types its scan groups. Returns false
    // after logging a library failure ("MassLynxRawException: " and the library's message) or another
    // failure; the scans read before it stay. Abort exceptions pass through.
    bool convertRequest(const Request& request, nolda::Acquisition& acquisition);

    virtual void typeScanGroups(nolda::Acquisition& acquisition) const = 0;

private:
    struct Private;
    class Directory;

    void startConversion(const Request& request, nolda::Acquisition& acquisition);

    std::unique_ptr<Private> d_;
};

}  // namespace orvo
