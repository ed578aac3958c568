// Bruker TDF acquisitions (analysis.tdf in a ".d" directory). The reader is not wired in yet; only
// the read step below changes when it is: it then creates a TdfConverter, connects it with
// Application::ProgressKind::MH (connectReader), hands it uvMsRatio and returns the result of its
// conversion of (input path, acquisition, convertUV, solution, mode, acquisitionTime). The radio
// step, the common filter step (after the radio step) and the end of the progress after exporting
// are already set.
#include "app/driver_steps.h"
#include "app/drivers.h"

bool runBrukerTdfDriver(Application* application, const QString& /*inputPath*/, const QString& outputPath,
                        const RunSettings& settings)
{
    DriverSteps steps;
    steps.commonFilter = true;
    steps.finishProgress = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition&) -> bool {
        throwNotSupportedYet(QStringLiteral("Bruker TDF acquisitions (analysis.tdf)"));
    });
}
