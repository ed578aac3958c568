// One scan of a MassLynx function as the Waters raw reader indexes it before reading anything.
#pragma once

namespace orvo {

// A value record. A skipped reference (dropped by thinning) is only counted: apart from `skipped` its
// fields stay 0.
struct ScanRef {
    int function = 0;            // 1-based
    int scan = 0;                // 1-based
    int msLevel = 0;             // 1 or 2
    float retentionTime = 0.0f;  // minutes, as the library gives it
    bool skipped = false;
    bool profile = false;          // the function's continuum flag
    float collisionEnergy = 0.0f;  // scan item 462
    float setMass = 0.0f;          // scan item 477

    static ScanRef skippedRef()
    {
        ScanRef ref;
        ref.skipped = true;
        return ref;
    }
};

}  // namespace orvo
