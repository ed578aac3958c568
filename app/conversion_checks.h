// Checks of the run options made before any input is read. Each throws the failure message as a
// QString.
#pragma once

#include "app/run_settings.h"

#include <QString>
#include <QStringList>

// The files and directories a conversion reads: the input, the radio measurement file (not a digit
// naming an analog channel), the bounding-box file and the JSON files of -i.
QStringList conversionInputs(const QString& inputPath, const RunSettings& settings);

// Refuses a path the run writes (`role`: "output file", "log file") when it names one of `inputs` or
// lies inside an input directory, compared by canonical path with symbolic links followed and, for an
// existing file, by identity (a hard link is the input under another name): writing it would replace
// or change the user's input before it was read.
void checkWriteSparesInputs(const QString& role, const QString& path, const QStringList& inputs);

// The output against the conversion's inputs (see above).
void checkOutputIsNotAnInput(const QString& outputPath, const QString& inputPath, const RunSettings& settings);

// Refuses an LC/MS document output that could not be written or whose replacement would lose
// something: a missing or write-protected directory, a directory, device, FIFO or socket at the path,
// an existing file that is neither empty nor an SQLite database, a write-protected document.
void checkDocumentOutput(const QString& outputPath);

// A radio measurement is either one digit (an analog channel of the acquisition) or a file whose
// suffix is "Measurement", "measurement", "csv" or "txt"; anything else is "Unsupported radio
// measurement file".
void checkRadioMeasurement(const QString& radioMeasurement);

// Loads `settings.boundingBoxFile`, when one is named, into `settings.boundingBoxes`.
void loadBoundingBoxFile(RunSettings& settings);
