// Checks of the run options made before any input is read. Each throws the failure message as a
// QString.
#pragma once

#include "app/run_settings.h"

#include <QString>

// Refuses an output path that names the same file (or directory) as the input, the radio measurement
// file or the bounding-box file, compared by canonical path: writing the output would replace the
// user's input before it was read.
void checkOutputIsNotAnInput(const QString& outputPath, const QString& inputPath, const RunSettings& settings);

// A radio measurement is either one digit (an analog channel of the acquisition) or a file whose
// suffix is "Measurement", "measurement", "csv" or "txt"; anything else is "Unsupported radio
// measurement file".
void checkRadioMeasurement(const QString& radioMeasurement);

// Loads `settings.boundingBoxFile`, when one is named, into `settings.boundingBoxes`.
void loadBoundingBoxFile(RunSettings& settings);
