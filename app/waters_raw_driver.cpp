// Waters MassLynx raw directories, plain and ion mobility. The readers are not part of this build
// yet: the drivers check the mode, which chooses the reader, and then fail with a clear message.
// When the readers land, each read step creates its reader (WatersSDKMSeRawConverter for MSE and MRM,
// WatersSDKDDARawConverter for DDS, WatersSDKMSMSRawConverter for MSMS, WatersIMSDKMSeRawConverter for
// ion mobility), connects it, hands it the settings with the lock mass from resolveLockMass, converts,
// and logs the reader's filter results.
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "model/enumerations.h"

namespace {

[[noreturn]] void throwUnexpectedMode(int32_t mode)
{
    // A mode without a text form (none given) throws the model's own exception here.
    throw QStringLiteral("Unexpected Acquisition mode: %1").arg(nolda::modeText(mode));
}

}  // namespace

bool runWatersRawDriver(Application* application, const QString& /*inputPath*/, const QString& outputPath,
                        const RunSettings& settings)
{
    DriverSteps steps;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition&) -> bool {
        switch (settings.mode) {
            case nolda::Mode::MSE:
            case nolda::Mode::MRM:
            case nolda::Mode::DDS:
            case nolda::Mode::MSMS:
                throwNotSupportedYet(QStringLiteral("Waters MassLynx raw directories"));
            default:
                throwUnexpectedMode(settings.mode);
        }
    });
}

bool runWatersIonMobilityDriver(Application* application, const QString& /*inputPath*/, const QString& outputPath,
                                const RunSettings& settings)
{
    DriverSteps steps;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition&) -> bool {
        if (settings.mode != nolda::Mode::MSE)
            throwUnexpectedMode(settings.mode);
        throwNotSupportedYet(QStringLiteral("Waters ion-mobility raw directories"));
    });
}
