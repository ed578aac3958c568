// The description of a MassLynx acquisition: functions, their scans, scan items, drift bins and
// collisional cross sections. Functions, scans and drift bins are numbered from 0.
#pragma once

#include "readers/waters/masslynx_base_reader.h"

#include <string>
#include <utility>
#include <vector>

namespace orvo {

class MassLynxRawInfo : public MassLynxBaseReader {
public:
    explicit MassLynxRawInfo(const std::string& path);
    explicit MassLynxRawInfo(const MassLynxBaseReader& source);
    // A second info reader on the same acquisition (a new handle, not a copy of this one).
    explicit MassLynxRawInfo(const MassLynxRawInfo& source);
    MassLynxRawInfo& operator=(const MassLynxRawInfo&) = delete;

    int getFunctionCount();
    int getScanCount(int function);
    int getFunctionType(int function);
    // The text of a function type, such as "TOF MS", "TOFD", "MRM" or "DAD".
    std::string getFunctionTypeString(int type);
    int getIonMode(int function);
    std::string getIonModeString(int mode);
    // True for profile data.
    bool isContinuum(int function);
    // (start, end) retention times, minutes.
    std::pair<float, float> getAcquisitionTimeRange(int function);
    // (low, high) mass; for an MRM function `index` selects the transition: (precursor, product).
    std::pair<float, float> getAcquisitionMassRange(int function, int index);
    float getRetentionTime(int function, int scan);
    int getMRMCount(int function);

    // The codes of the scan items recorded for the function.
    std::vector<int> getScanItemsInFunction(int function);
    // One text per item: the library's text split at every delimiter (a text without one is one value).
    std::vector<std::string> getScanItems(int function, int scan, const std::vector<int>& items);
    std::vector<std::string> getScanItemNames(const std::vector<int>& items);

    // The number of drift bins of the function.
    int getDriftScanCount(int function);
    // Drift time of a bin, milliseconds.
    float getDriftTime(int function, int bin);
    float getCollisionalCrossSection(float driftTime, float mz, int charge);
};

}  // namespace orvo
