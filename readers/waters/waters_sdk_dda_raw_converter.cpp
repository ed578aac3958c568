/*
 * Wraps the DDS conversion. convert passes its arguments straight into a request with no
 * high-energy functions or bounding boxes, and typeScanGroups types the groups.
 */
#include "readers/waters/waters_sdk_dda_raw_converter.h"

#include "model/acquisition.h"

namespace orvo {

WatersSDKDDARawConverter::WatersSDKDDARawConverter(QObject* parent) : WatersSDKConverter(parent) {}

bool WatersSDKDDARawConverter::convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV,
                                       int32_t solution, int32_t mode, double acquisitionTime, int32_t device)
{
    return convertRequest(makeRequest(path, convertUV, solution, mode, acquisitionTime, device), acquisition);
}

void WatersSDKDDARawConverter::typeScanGroups(nolda::Acquisition& acquisition) const
{
    // Each group gets the same DDS type, however many the directories produced.
    for (nolda::ScanGroup& group : acquisition.scanGroups())
        group.setType(nolda::ScanGroupType::DDS);
}

}  // namespace orvo
