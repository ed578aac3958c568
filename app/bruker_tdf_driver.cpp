// Bruker TDF acquisitions (analysis.tdf in a ".d" directory): TdfConverter reads the frames, then the
// radio trace, the common filter step (after the radio step), the export and the end of the progress.
#include "app/application.h"
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "readers/bruker/tdf_converter.h"

bool runBrukerTdfDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings)
{
    DriverSteps steps;
    steps.commonFilter = true;
    steps.finishProgress = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        orvo::TdfConverter reader;
        if (application)
            application->connectReader(&reader, Application::ProgressKind::MH);
        reader.setUvMsRatio(settings.uvMsRatio);
        return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                              settings.acquisitionTime);
    });
}
