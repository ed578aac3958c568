// Bruker BAF acquisitions (analysis.baf in a ".d" directory): Baf2SqlConverter reads the spectra, then
// the radio trace, the common filter step (after the radio step), the export and the end of the
// progress.
#include "app/application.h"
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "readers/bruker/baf2sql_converter.h"

bool runBrukerBafDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings)
{
    DriverSteps steps;
    steps.commonFilter = true;
    steps.finishProgress = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        orvo::Baf2SqlConverter reader;
        if (application)
            application->connectReader(&reader, Application::ProgressKind::MH);
        reader.setUvMsRatio(settings.uvMsRatio);
        return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                              settings.acquisitionTime);
    });
}
