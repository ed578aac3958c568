// A synthetic LC-timsTOF run of repeated cycles: one MS1 frame, then PASEF frames whose precursors are
// the most intense MS1 peaks of the cycle, then diaPASEF frames cycling through their window groups.
// Everything is drawn from a seeded generator, so equal settings give equal files.
#pragma once

#include "tools/tdf_generator/tdf_writer.h"

#include <cstdint>

namespace tdfgen {

struct SyntheticRunSettings {
    uint32_t cycles = 2;  // MS1 frames
    uint32_t pasefFramesPerCycle = 1;
    uint32_t precursorsPerPasefFrame = 2;
    uint32_t diaFramesPerCycle = 1;  // also the number of window groups
    uint32_t diaWindowsPerFrame = 2;
    uint32_t scans = 20;                // NumScans of every frame
    double peaksPerScan = 5.0;          // mean per MS1 scan
    double fragmentPeaksPerScan = 3.0;  // mean per MS/MS scan
    uint64_t seed = 1;
    double startSeconds = 60.0;
    double frameSeconds = 0.1;
    char polarity = '+';
};

struct SyntheticRunSummary {
    uint64_t frames = 0;
    uint64_t ms1Frames = 0;
    uint64_t pasefFrames = 0;
    uint64_t diaFrames = 0;
    uint64_t precursors = 0;
    uint64_t peaks = 0;
};

// Writes the run into `writer` (which the caller finishes). Throws std::invalid_argument for settings
// that cannot make a run (no scans, no cycles, more precursors than scans).
SyntheticRunSummary writeSyntheticRun(const SyntheticRunSettings& settings, TdfWriter& writer);

}  // namespace tdfgen
