// Waters raw directories of data-dependent acquisitions (mode DDS).
#pragma once

#include "readers/waters/waters_sdk_converter.h"

namespace orvo {

// All scans go into one scan group, typed DDS. An acquisition whose first mass-spectrum function
// holds MS/MS scans (no survey function) gets a time grid of MS scans, each of which gains one point
// (set mass, summed signal) per MS/MS scan that follows it.
class WatersSDKDDARawConverter : public WatersSDKConverter {
public:
    explicit WatersSDKDDARawConverter(QObject* parent = nullptr);

    bool convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution, int32_t mode,
                 double acquisitionTime, int32_t device);

protected:
    void typeScanGroups(nolda::Acquisition& acquisition) const override;
};

}  // namespace orvo
