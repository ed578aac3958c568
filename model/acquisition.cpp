/*
 * Adds scan groups and UV groups to the acquisition and resets its header between reads. Each
 * append returns the element just stored, and since the lists are std::list that reference stays
 * valid while later groups are appended.
 */
#include "model/acquisition.h"

namespace nolda {

ScanGroup& Acquisition::appendScanGroup(const ScanGroup& group)
{
    scanGroups_.push_back(group);
    return scanGroups_.back();
}

ScanGroup& Acquisition::appendScanGroup(ScanGroup&& group)
{
    scanGroups_.push_back(std::move(group));
    return scanGroups_.back();
}

UVScanGroup& Acquisition::appendUVScanGroup(const UVScanGroup& group)
{
    uvScanGroups_.push_back(group);
    return uvScanGroups_.back();
}

UVScanGroup& Acquisition::appendUVScanGroup(UVScanGroup&& group)
{
    uvScanGroups_.push_back(std::move(group));
    return uvScanGroups_.back();
}

void Acquisition::clearHeaderAndScanGroups()
{
    name_.clear();
    // 0 is the None value of Solution, Device and Mode, the same as the field defaults.
    solution_ = 0;
    device_ = 0;
    mode_ = 0;
    incubationTime_ = 0.0;
    scanGroups_.clear();
}

}  // namespace nolda
