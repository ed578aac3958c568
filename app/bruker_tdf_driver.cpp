// Bruker TDF acquisitions (analysis.tdf in a ".d" directory), read by TdfConverter.
#include "app/bruker_driver.h"
#include "app/drivers.h"
#include "readers/bruker/tdf_converter.h"

bool runBrukerTdfDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings)
{
    return runBrukerDriver<orvo::TdfConverter>(application, inputPath, outputPath, settings);
}
