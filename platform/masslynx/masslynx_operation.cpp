/*
 * Holds one table row per masslynx Operation, with its store name and key flags, laid out so that
 * the enumerator's value is the row index. operationName and operationKeys index the table
 * directly, operationFromName scans it by name, and a compile-time check keeps the rows in step
 * with the enumeration.
 */
#include "platform/masslynx/masslynx_operation.h"

namespace masslynx {

namespace {

struct OperationEntry {
    Operation operation;
    const char* name;
    OperationKeys keys;
};

// Flag sets in function, scan, bin order, going by their names; none marks operations with no key.
constexpr OperationKeys none{};
constexpr OperationKeys function{true, false, false};
constexpr OperationKeys functionScan{true, true, false};
constexpr OperationKeys functionBin{true, false, true};
constexpr OperationKeys functionScanBin{true, true, true};

// In the order of the enumeration, so that an operation is also its index.
constexpr OperationEntry entries[operationCount] = {
    {Operation::CreateRawReaderFromPath, "createRawReaderFromPath", none},
    {Operation::CreateRawReaderFromReader, "createRawReaderFromReader", none},
    {Operation::GetFunctionCount, "getFunctionCount", none},
    {Operation::GetScanCount, "getScanCount", function},
    {Operation::GetFunctionType, "getFunctionType", function},
    {Operation::GetFunctionTypeString, "getFunctionTypeString", none},
    {Operation::GetIonMode, "getIonMode", function},
    {Operation::GetIonModeString, "getIonModeString", none},
    {Operation::IsContinuum, "isContinuum", function},
    {Operation::GetAcquisitionTimeRange, "getAcquisitionTimeRange", function},
    {Operation::GetAcquisitionMassRange, "getAcquisitionMassRange", functionScan},
    {Operation::GetRetentionTime, "getRetentionTime", functionScan},
    {Operation::GetMRMCount, "getMRMCount", function},
    {Operation::GetScanItemsInFunction, "getScanItemsInFunction", function},
    {Operation::GetScanItems, "getScanItems", functionScan},
    {Operation::GetScanItemNames, "getScanItemNames", none},
    {Operation::GetDriftScanCount, "getDriftScanCount", function},
    {Operation::GetDriftTime, "getDriftTime", functionBin},
    {Operation::GetCollisionalCrossSection, "getCollisionalCrossSection", none},
    {Operation::ReadScan, "readScan", functionScan},
    {Operation::ReadScanFlags, "readScanFlags", functionScan},
    {Operation::ReadDriftScanFlagsIndex, "readDriftScanFlagsIndex", functionScanBin},
    {Operation::GetDriftMassScale, "getDriftMassScale", functionScan},
    {Operation::ReadMRMChromatograms, "readMRMChromatograms", functionScan},
    {Operation::GetChannelCount, "getChannelCount", none},
    {Operation::GetChannelDesciption, "getChannelDesciption", function},
    {Operation::ReadChannel, "readChannel", function},
    {Operation::SetRawReader, "setRawReader", none},
    {Operation::SetLockMassParameters, "setLockMassParameters", none},
    {Operation::CanLockMassCorrect, "LMP_canLockMassCorrect", none},
    {Operation::LockMassCorrect, "lockMassCorrect", none},
    {Operation::IsLockMassCorrected, "LMP_isLockMassCorrected", none},
    {Operation::RemoveLockMassCorrection, "removeLockMassCorrection", none},
};

// Fails when a row sits out of place. A missing row also fails, since the array's unused slots are
// zero-initialized and name the first enumerator, while an extra row does not compile.
constexpr bool entriesFollowEnumeration()
{
    for (int i = 0; i < operationCount; ++i) {
        if (static_cast<int>(entries[i].operation) != i)
            return false;
    }
    return true;
}
static_assert(entriesFollowEnumeration(), "operation table out of step with the enumeration");

}  // namespace

const char* operationName(Operation operation)
{
    // Indexes the table directly, so operation must be one of the enumerators.
    return entries[static_cast<int>(operation)].name;
}

std::optional<Operation> operationFromName(const std::string& name)
{
    // Exact, case-sensitive match, so names must be given as listed, including the LMP_ prefixes
    // and the spelling getChannelDesciption; any other name gives nullopt.
    for (const OperationEntry& entry : entries) {
        if (name == entry.name)
            return entry.operation;
    }
    return std::nullopt;
}

OperationKeys operationKeys(Operation operation)
{
    // Uses the same direct indexing as operationName.
    return entries[static_cast<int>(operation)].keys;
}

}  // namespace masslynx
