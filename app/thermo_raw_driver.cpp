// Thermo raw files: XCaliburRawConverter reads the MS and UV scans and, when -M names an analog channel,
// the radio trace; then the radio step (a radio file only when no channel was named), the common filter
// step, the export and the end of the progress.
#include "app/application.h"
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "app/radio_step.h"
#include "readers/thermo/xcalibur_raw_converter.h"

bool runThermoRawDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings)
{
    const int analogChannel = radioAnalogChannel(settings.radioMeasurement);
    DriverSteps steps;
    steps.analogChannelInUse = analogChannel != -1;
    steps.commonFilter = true;
    steps.finishProgress = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        orvo::XCaliburRawConverter reader;
        if (application)
            application->connectReader(&reader, Application::ProgressKind::XCalibur);
        reader.setUvMsRatio(settings.uvMsRatio);
        reader.setPolarityFilter(settings.polarity);
        reader.setProfile(settings.profile);
        return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                              settings.acquisitionTime, analogChannel);
    });
}
