// A stored profile turned into the points the vendor's library hands out. The file keeps only chunks of
// bins with signal; the points add zeros around them: four bins before and after each chunk (all of a
// gap shorter than eight), four at the low end of the range (bins 1 to 4) and four at the high end (up
// to the bin count). A chunk that holds a peak the instrument marked as left out of the spectrum (a
// reference or exception peak) is given as zeros. docs/internals/thermo-raw.md describes how this was established.
#pragma once

#include "platform/vemo/finnigan_bytes.h"
#include "platform/vemo/finnigan_points.h"

#include <cstdint>
#include <vector>

namespace vemo {

struct FinniganProfileInput {
    bool chunksHaveCorrections = false;               // each chunk carries an m/z correction (packet layout bit)
    const std::vector<double>* conversion = nullptr;  // the scan event's coefficients
    const std::vector<double>* leftOutMz = nullptr;   // ascending m/z of the peaks left out
};

// Reads the profile at the cursor (which must hold exactly the profile) into `points`, in rising m/z.
void decodeProfile(FinniganBytes& bytes, const FinniganProfileInput& input, FinniganPoints& points);
// Checks the profile at the cursor as decodeProfile does, failing the same way, without making its
// points (for scans whose label peaks are taken instead).
void checkProfile(FinniganBytes& bytes, const FinniganProfileInput& input);

}  // namespace vemo
