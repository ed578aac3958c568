/*
 * Maps each Operation to its store name, the object that holds it and whether it takes an index,
 * all from one table that each lookup scans linearly. The store parser uses these to check the
 * failure entries of a store.
 */
#include "platform/laura/laura_operation.h"

#include <iterator>

namespace laura {

namespace {

struct OperationInfo {
    Operation operation;
    const char* name;
    Holder holder;
    bool takesIndex;
};

// One row per operation; a failure entry may carry an index only for rows whose last flag is true
// (method, channel, rawDataValue).
constexpr OperationInfo operations[] = {
    {Operation::Load, "load", Holder::Chromatogram, false},
    {Operation::MethodCount, "methodCount", Holder::Chromatogram, false},
    {Operation::Method, "method", Holder::Chromatogram, true},
    {Operation::ChannelCount, "channelCount", Holder::Chromatogram, false},
    {Operation::Channel, "channel", Holder::Chromatogram, true},
    {Operation::RunLength, "runLength", Holder::Method, false},
    {Operation::MethodValue, "methodValue", Holder::Method, false},
    {Operation::EluateFlowRate, "eluateFlowRate", Holder::Method, false},
    {Operation::ScintillantFlowRate, "scintillantFlowRate", Holder::Method, false},
    {Operation::IsRadio, "isRadio", Holder::Channel, false},
    {Operation::Name, "name", Holder::Channel, false},
    {Operation::RawDataCount, "rawDataCount", Holder::Channel, false},
    {Operation::RawDataValue, "rawDataValue", Holder::Channel, true},
};

const OperationInfo& info(Operation operation)
{
    for (const auto& entry : operations)
        if (entry.operation == operation)
            return entry;
    return operations[0];  // unreachable: every enumerator is listed above
}

}  // namespace

const char* operationName(Operation operation)
{
    return info(operation).name;
}

// Exact, case-sensitive match against the table names. An unknown name such as "MethodCount" gives
// nullopt, which the store parser reports as not an operation of the server.
std::optional<Operation> operationFromName(const std::string& name)
{
    for (const auto& entry : operations)
        if (name == entry.name)
            return entry.operation;
    return std::nullopt;
}

Holder operationHolder(Operation operation)
{
    return info(operation).holder;
}

bool operationTakesIndex(Operation operation)
{
    return info(operation).takesIndex;
}

}  // namespace laura
