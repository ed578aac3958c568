// One fuzz target per input surface. Each fuzz/<name>_fuzz.cpp defines one entry taking an input's
// bytes and declares it with VENTREL_FUZZ_TARGET. Built as a libFuzzer program (VENTREL_FUZZ=ON), the
// declaration is the program's LLVMFuzzerTestOneInput; built into the normal test suite, it registers
// the entry so that the seed corpus fuzz/corpus/<name>/ is replayed as an ordinary test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name;  // also the name of its corpus folder
    FuzzEntry entry;
};

// The targets compiled into this program, in no particular order.
std::vector<FuzzTarget>& fuzzTargets();

struct FuzzTargetRegistration {
    FuzzTargetRegistration(const char* name, FuzzEntry entry) { fuzzTargets().push_back({name, entry}); }
};

#ifdef VENTREL_LIBFUZZER
#define VENTREL_FUZZ_TARGET(name, entry)                                              \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) \
    {                                                                                 \
        return entry(data, size);                                                     \
    }
#else
#define VENTREL_FUZZ_TARGET(name, entry) static const FuzzTargetRegistration entry##Registration(name, entry);
#endif
