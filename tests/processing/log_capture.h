// Collects the messages logged while it exists.
#pragma once

#include "diag/log_registry.h"

#include <string>
#include <utility>
#include <vector>

class LogCapture : public kelt::log {
public:
    // Registers itself with kelt::log on construction; notify then records each level and message
    // in order, ignoring the integer argument.
    LogCapture() { kelt::log::attach(this); }
    void notify(LEVEL level, const std::string& message, int32_t) override { messages.emplace_back(level, message); }

    std::vector<std::pair<kelt::log::LEVEL, std::string>> messages;
};
