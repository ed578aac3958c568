// Waters ion-mobility raw directories of MSe acquisitions.
#pragma once

#include "readers/waters/waters_ims_sdk_converter.h"

namespace orvo {

// Types the scan groups by position: the first Chunk IM Low-Energy MS, the second Chunk IM High-Energy
// MS, the third Lock-Mass, any further one Unknown.
class WatersIMSDKMSeRawConverter : public WatersIMSDKConverter {
public:
    explicit WatersIMSDKMSeRawConverter(QObject* parent = nullptr);

protected:
    void typeScanGroups(nolda::Acquisition& acquisition) const override;
};

}  // namespace orvo
