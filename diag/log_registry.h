// The process-wide log registry: every diagnostic of the program is dispatched through it to the
// attached listeners (in a run, the console Logger's listener only).
#pragma once

#include <cstdint>
#include <string>

namespace kelt {

class log {
public:
    enum LEVEL { DEBUG = 0, INFO = 1, WARNING = 3, ERROR = 5, CRITICAL = 6 };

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
