/*
 * Passes its arguments into a plain request and types the groups by their place in the list: the
 * last becomes Lock-Mass and every earlier one MS/MS.
 */
#include "readers/waters/waters_sdk_msms_raw_converter.h"

#include "model/acquisition.h"

namespace orvo {

WatersSDKMSMSRawConverter::WatersSDKMSMSRawConverter(QObject* parent) : WatersSDKConverter(parent) {}

bool WatersSDKMSMSRawConverter::convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV,
                                        int32_t solution, int32_t mode, double acquisitionTime, int32_t device)
{
    return convertRequest(makeRequest(path, convertUV, solution, mode, acquisitionTime, device), acquisition);
}

void WatersSDKMSMSRawConverter::typeScanGroups(nolda::Acquisition& acquisition) const
{
    // The std::next test picks out the last element. A single group is the last one and so becomes
    // Lock-Mass; an empty list types nothing.
    std::list<nolda::ScanGroup>& groups = acquisition.scanGroups();
    for (auto it = groups.begin(); it != groups.end(); ++it)
        it->setType(std::next(it) == groups.end() ? nolda::ScanGroupType::LockMass : nolda::ScanGroupType::MSMS);
}

}  // namespace orvo
