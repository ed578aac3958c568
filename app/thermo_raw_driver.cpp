// Thermo raw files. The reader is not part of this build yet: the driver fails with a clear message
// once the radio and filter steps it shares are chosen. When it lands, the read step creates an
// XCaliburRawConverter, connects it with Application::ProgressKind::XCalibur, hands it uvMsRatio,
// polarity and profile, and converts (input, acquisition, convertUV, solution, mode, acquisitionTime,
// analog channel).
#include "app/driver_steps.h"
#include "app/drivers.h"

int thermoAnalogChannel(const QString& radioMeasurement)
{
    bool ok = false;
    const uint channel = radioMeasurement.toUInt(&ok, 10);
    return ok && channel <= 10 ? static_cast<int>(channel) : -1;
}

bool runThermoRawDriver(Application* application, const QString& /*inputPath*/, const QString& outputPath,
                        const RunSettings& settings)
{
    DriverSteps steps;
    steps.analogChannelInUse = thermoAnalogChannel(settings.radioMeasurement) != -1;
    steps.commonFilter = true;
    steps.finishProgress = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition&) -> bool {
        throwNotSupportedYet(QStringLiteral("Thermo raw files"));
    });
}
