/*
 * Runs the pipeline all drivers share: the driver's reader fills a new acquisition, then the
 * optional radio and filter steps run, then the export, then the progress is finished. Every
 * failure thrown as a QString on the way becomes a logged false return. throwNotSupportedYet
 * throws such a QString too, so inside a read step it ends the same way.
 */
#include "app/driver_steps.h"

#include "app/radio_step.h"
#include "app/signal_filter_step.h"
#include "app/write_output.h"
#include "diag/log.h"
#include "diag/progress.h"
#include "model/acquisition.h"

bool runDriverSteps(Application* application, const QString& outputPath, const RunSettings& settings,
                    const DriverSteps& steps, const ReadStep& read)
{
    try {
        nolda::Acquisition acquisition;
        if (!read(acquisition))
            throw QStringLiteral("Error during input file conversion");
        if (steps.radio)
            addRadioTrace(acquisition, settings.radioMeasurement, steps.analogChannelInUse);
        if (steps.commonFilter)
            applySignalFilter(application, acquisition, settings);
        if (!writeOutput(application, acquisition, outputPath, settings))
            throw QStringLiteral("Error during output file exporting");
        // Progress is finished only after a successful export, so a failed write leaves it
        // unfinished.
        if (steps.finishProgress)
            orvo::Progress::finish();
        return true;
    } catch (const QString& message) {
        orvo::log(kelt::log::ERROR, message);
        return false;
    }
}

void throwNotSupportedYet(const QString& inputKind)
{
    throw inputKind + QStringLiteral(" are not supported yet");
}
