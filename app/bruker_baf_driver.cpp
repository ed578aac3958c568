// Bruker BAF acquisitions (analysis.baf in a ".d" directory), read by Baf2SqlConverter.
#include "app/bruker_driver.h"
#include "app/drivers.h"
#include "readers/bruker/baf2sql_converter.h"

bool runBrukerBafDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings)
{
    return runBrukerDriver<orvo::Baf2SqlConverter>(application, inputPath, outputPath, settings);
}
