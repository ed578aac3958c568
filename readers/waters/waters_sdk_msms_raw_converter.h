// Waters raw directories of MS/MS acquisitions (mode MSMS).
#pragma once

#include "readers/waters/waters_sdk_converter.h"

namespace orvo {

// All scans go into one scan group. The last scan group is typed Lock-Mass and every other one MS/MS;
// as the conversion builds a single group, that group ends up typed Lock-Mass.
class WatersSDKMSMSRawConverter : public WatersSDKConverter {
public:
    explicit WatersSDKMSMSRawConverter(QObject* parent = nullptr);

    bool convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution, int32_t mode,
                 double acquisitionTime, int32_t device);

protected:
    void typeScanGroups(nolda::Acquisition& acquisition) const override;
};

}  // namespace orvo
