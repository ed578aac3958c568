// The library operations a store can make fail, with the call arguments a failure may be narrowed to.
#pragma once

#include <optional>
#include <string>

namespace masslynx {

enum class Operation {
    CreateRawReaderFromPath,
    CreateRawReaderFromReader,
    GetFunctionCount,
    GetScanCount,
    GetFunctionType,
    GetFunctionTypeString,
    GetIonMode,
    GetIonModeString,
    IsContinuum,
    GetAcquisitionTimeRange,
    GetAcquisitionMassRange,
    GetRetentionTime,
    GetMRMCount,
    GetScanItemsInFunction,
    GetScanItems,
    GetScanItemNames,
    GetDriftScanCount,
    GetDriftTime,
    GetCollisionalCrossSection,
    ReadScan,
    ReadScanFlags,
    ReadDriftScanFlagsIndex,
    GetDriftMassScale,
    ReadMRMChromatograms,
    GetChannelCount,
    GetChannelDesciption,
    ReadChannel,
    SetRawReader,
    SetLockMassParameters,
    CanLockMassCorrect,
    LockMassCorrect,
    IsLockMassCorrected,
    RemoveLockMassCorrection,
};

constexpr int operationCount = static_cast<int>(Operation::RemoveLockMassCorrection) + 1;

// Which call arguments a failure of the operation may be narrowed to. `function` also stands for the
// analog channel of channel reads; `scan` for the range index of getAcquisitionMassRange and for a
// transition of readMRMChromatograms.
struct OperationKeys {
    bool function = false;
    bool scan = false;
    bool driftBin = false;
};

// The C function name of the operation (the name a store uses).
const char* operationName(Operation operation);
std::optional<Operation> operationFromName(const std::string& name);
OperationKeys operationKeys(Operation operation);

}  // namespace masslynx
