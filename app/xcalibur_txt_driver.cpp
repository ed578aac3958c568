// Xcalibur text exports: read as written, then the radio trace and the common filter step.
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "readers/text/xcalibur_txt_converter.h"

bool runXCaliburTxtDriver(Application* application, const QString& inputPath, const QString& outputPath,
                          const RunSettings& settings)
{
    DriverSteps steps;
    steps.commonFilter = true;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        // Its `advance` signal counts bytes, not the steps of the progress protocol: not connected.
        orvo::XCaliburTxtConverter reader;
        return reader.convert(inputPath, acquisition, settings.solution, settings.device, settings.mode,
                              settings.acquisitionTime);
    });
}
