/*
 * Stores the function roles given to convert in members, because typeScanGroups runs at the end of
 * convertRequest and types each group by its 1-based position in the acquisition's group list. The
 * request itself also carries the high-energy functions and the bounding boxes. A position listed
 * in several roles takes the first match, in the order low, high, lock-mass.
 */
#include "readers/waters/waters_sdk_mse_raw_converter.h"

#include "model/acquisition.h"

#include <algorithm>

namespace orvo {

namespace {

// Linear search, so the order of the role list and any duplicates in it make no difference.
bool listed(const std::vector<int32_t>& functions, int32_t position)
{
    return std::find(functions.begin(), functions.end(), position) != functions.end();
}

}  // namespace

WatersSDKMSeRawConverter::WatersSDKMSeRawConverter(QObject* parent) : WatersSDKConverter(parent) {}

bool WatersSDKMSeRawConverter::convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV,
                                       int32_t solution, int32_t mode, double acquisitionTime,
                                       const std::vector<int32_t>& lowEnergyFunctions,
                                       const std::vector<int32_t>& highEnergyFunctions,
                                       const std::vector<int32_t>& lockMassFunctions, int32_t device,
                                       const BoundingBoxTable& boundingBoxes)
{
    // Kept for typeScanGroups, which reads them after the scans are read; a later call overwrites
    // them.
    lowEnergyFunctions_ = lowEnergyFunctions;
    highEnergyFunctions_ = highEnergyFunctions;
    lockMassFunctions_ = lockMassFunctions;
    device_ = device;
    Request request = makeRequest(path, convertUV, solution, mode, acquisitionTime, device);
    request.highEnergyFunctions = highEnergyFunctions;
    request.boxes = boundingBoxes;
    return convertRequest(request, acquisition);
}

void WatersSDKMSeRawConverter::typeScanGroups(nolda::Acquisition& acquisition) const
{
    // Triple-Quad groups keep the type they were built with.
    if (device_ == nolda::Device::WatersTripleQuad)
        return;
    int32_t position = 0;
    for (nolda::ScanGroup& group : acquisition.scanGroups()) {
        // Incremented before the test, so the first group is position 1. With low {1} and high
        // {2}, groups 1, 2 and 3 become Low-Energy, High-Energy and Unknown.
        ++position;
        if (listed(lowEnergyFunctions_, position))
            group.setType(nolda::ScanGroupType::LowEnergyMS);
        else if (listed(highEnergyFunctions_, position))
            group.setType(nolda::ScanGroupType::HighEnergyMS);
        else if (listed(lockMassFunctions_, position))
            group.setType(nolda::ScanGroupType::LockMass);
        else
            group.setType(nolda::ScanGroupType::Unknown);
    }
}

}  // namespace orvo
