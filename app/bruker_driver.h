// The driver steps the two Bruker readers share: the reader connected to the MH progress, handed the
// UV/MS ratio and run on the acquisition directory; then the radio trace, the common filter step (after
// the radio step), the export and the end of the progress.
#pragma once

#include "app/application.h"
#include "app/driver_steps.h"
#include "app/run_settings.h"

#include <QString>

template <typename Reader>
bool runBrukerDriver(Application* application, const QString& inputPath, const QString& outputPath,
                     const RunSettings& settings)
{
    DriverSteps steps;
    steps.commonFilter = true;
    steps.finishProgress = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        Reader reader;
        if (application)
            application->connectReader(&reader, Application::ProgressKind::MH);
        reader.setUvMsRatio(settings.uvMsRatio);
        return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                              settings.acquisitionTime);
    });
}
