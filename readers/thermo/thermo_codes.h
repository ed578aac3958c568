// How the Thermo access library's codes become the model's values.
#pragma once

#include <cstdint>

namespace orvo {

// The acquisition device of an instrument model code; an unknown code logs the warning
// "Unexpected acquisition device, setting device to ORBITRAP" and gives Thermo Orbitrap.
int32_t deviceOfInstrumentModel(int modelCode);

// Codes the model shares with the library keep their value; any other code gives 0 (not set).
int32_t polarityOfCode(int code);
int32_t analyzerOfCode(int code);
int32_t ionizationOfCode(int code);
int32_t activationOfCode(int code);
// The library counts scan modes from 2 (full scan), the model from 1.
int32_t scanTypeOfCode(int code);

}  // namespace orvo
