// A large Thermo raw file made of a real one: its scans repeated COPIES times, one copy after the other
// in time, with the run header, scan index and scan events rewritten to match. The file is written as
// it is made, so making a large file takes little memory. Only what the decoder reads is made
// consistent; the method file, logs and scan parameters are carried over once.
#pragma once

#include <string>

namespace thermobench {

// Writes `copies` times the scans of `source` (a version 64 or 66 file with one controller) to `output`;
// throws std::runtime_error when it cannot.
void writeConcatenatedRawFile(const std::string& source, int copies, const std::string& output);

}  // namespace thermobench
