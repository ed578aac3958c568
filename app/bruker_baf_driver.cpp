// Bruker BAF acquisitions (analysis.baf in a ".d" directory). The reader is not part of this build
// yet: the driver fails with a clear message. When it lands, the read step creates a Baf2SqlConverter,
// connects it with Application::ProgressKind::MH, hands it uvMsRatio and converts (input, acquisition,
// convertUV, solution, mode, acquisitionTime); the radio, common filter and finish steps are set.
#include "app/driver_steps.h"
#include "app/drivers.h"

bool runBrukerBafDriver(Application* application, const QString& /*inputPath*/, const QString& outputPath,
                        const RunSettings& settings)
{
    DriverSteps steps;
    steps.commonFilter = true;
    steps.finishProgress = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition&) -> bool {
        throwNotSupportedYet(QStringLiteral("Bruker BAF acquisitions (analysis.baf)"));
    });
}
