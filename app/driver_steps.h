// The steps every conversion driver shares: an acquisition filled by the driver's reader, the radio
// trace, the common filter step, the export and the end of the progress.
#pragma once

#include "app/run_settings.h"

#include <QString>
#include <functional>

class Application;

namespace nolda {
class Acquisition;
}

// What a driver does around its reader.
struct DriverSteps {
    bool radio = true;                // add the radio trace asked for with -M
    bool analogChannelInUse = false;  // the -M digit names an analog channel the reader takes itself
    bool commonFilter = false;        // run applySignalFilter (after the radio step)
    bool finishProgress = false;      // finish the run's progress after exporting
};

// Creates the driver's reader, connects its progress to the Application, hands it the settings it
// takes and converts the input into the acquisition; a reader that filters while reading then logs
// its thresholds and discarded fraction (logFilterResults). Returns the reader's result. The reader
// lives only for this call.
using ReadStep = std::function<bool(nolda::Acquisition& acquisition)>;

// Runs one driver: an empty acquisition, `read` (false throws "Error during input file conversion"),
// then the steps of `steps`, then writeOutput (false throws "Error during output file exporting").
// Returns false after logging, at the error level, a failure thrown as a QString on the way; the
// exception families pass through. The acquisition is released on every way out.
bool runDriverSteps(Application* application, const QString& outputPath, const RunSettings& settings,
                    const DriverSteps& steps, const ReadStep& read);

// The failure of a driver whose reader is not part of this build yet: `inputKind` names what cannot
// be read (for instance "Thermo raw files").
[[noreturn]] void throwNotSupportedYet(const QString& inputKind);
