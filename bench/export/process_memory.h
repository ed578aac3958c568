// Resident memory of this process, from /proc (Linux).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace benchdata {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); 0 when unavailable.
inline std::int64_t statusBytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, field.size() + 1, field + ":") == 0)
            return std::stoll(line.substr(field.size() + 1)) * 1024;  // the kernel reports kB
    }
    return 0;
}

// Restarts the peak (VmHWM) at the current resident size, so a later peak belongs to what ran since.
inline bool resetPeakResident()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

}  // namespace benchdata
