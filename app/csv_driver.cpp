// CSV files: they have no time axis nor filter-worthy noise, so the driver neither filters nor
// adds a radio trace.
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "readers/text/csv_converter.h"

bool runCsvDriver(Application* application, const QString& inputPath, const QString& outputPath,
                  const RunSettings& settings)
{
    DriverSteps steps;
    steps.radio = false;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        // The reader reports no progress: nothing to connect.
        orvo::CSVConverter reader;
        return reader.convert(inputPath, acquisition, settings.solution, settings.device, settings.mode,
                              settings.acquisitionTime);
    });
}
