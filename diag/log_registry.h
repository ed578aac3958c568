// The process-wide log registry: every diagnostic of the program is dispatched through it to the
// attached listeners (in a run, the console Logger's listener only).
#pragma once

#include <cstdint>
#include <string>

namespace kelt {

class log {
public:
    // 2 and 4 lie between the named levels and print like their neighbours above. The fixed underlying
    // type makes any other number a valid LEVEL too (it has no tag and never reaches the console):
    // without it, converting a number outside 0..7 to the enumeration would be undefined.
    enum LEVEL : int32_t { DEBUG = 0, INFO = 1, WARNING = 3, ERROR = 5, CRITICAL = 6 };

    virtual ~log();  // detaches the listener from the registry
    virtual void notify(LEVEL level, const std::string& message, int32_t sourceId) = 0;

    // Registry operations.
    static void attach(log* listener);
    static void detach(log* listener);
    // Id of a source name: existing id when the name is known, else the next free id.
    static int32_t registerSource(const std::string& name);
    // The name under `id`, or "UNREGISTERED".
    static std::string sourceName(int32_t id);
    // Hands the message to every attached listener, in ascending address order.
    static void dispatch(LEVEL level, const std::string& message, int32_t sourceId);
};

}  // namespace kelt
