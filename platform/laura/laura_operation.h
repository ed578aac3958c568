// The operations of the Laura server a store can make fail, by the names a store uses for them.
#pragma once

#include <optional>
#include <string>

namespace laura {

// Which object offers an operation: a store lists the failures of each object in that object.
enum class Holder { Chromatogram, Method, Channel };

enum class Operation {
    // chromatogram
    Load,
    MethodCount,
    Method,
    ChannelCount,
    Channel,
    // method
    RunLength,
    MethodValue,
    EluateFlowRate,
    ScintillantFlowRate,
    // channel
    IsRadio,
    Name,
    RawDataCount,
    RawDataValue,
};

// The store name of the operation ("methodCount", "rawDataValue", ...).
const char* operationName(Operation operation);
std::optional<Operation> operationFromName(const std::string& name);
Holder operationHolder(Operation operation);
// Whether the operation takes an index (method, channel, rawDataValue), so a failure may be narrowed
// to one index.
bool operationTakesIndex(Operation operation);

}  // namespace laura
