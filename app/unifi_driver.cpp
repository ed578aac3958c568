// UNIFI sample results. The reader is not part of this build yet: the driver checks the mode, which
// chooses between the MSe and the DDA reader, and then fails with a clear message. When the readers
// land, the read step creates WatersMSeProtobufConverter or WatersDDAProtobufConverter, connects it
// with Application::ProgressKind::Unifi, hands it uvMsRatio, the scan-rate pair, filterMethod (when 1
// or 2), filterThreshold and profile, converts, and logs the reader's filter results.
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "model/enumerations.h"

bool runUnifiDriver(Application* application, const QString& /*inputPath*/, const QString& outputPath,
                    const RunSettings& settings)
{
    DriverSteps steps;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition&) -> bool {
        switch (settings.mode) {
            case nolda::Mode::MSE:
            case nolda::Mode::DDS:
                throwNotSupportedYet(QStringLiteral("UNIFI sample results"));
            default:
                throw QStringLiteral("Unexpected Acquisition mode: %1").arg(nolda::modeText(settings.mode));
        }
    });
}
