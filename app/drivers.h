// The conversion drivers, one per kind of input of the dispatch table. Each converts `inputPath` into
// `outputPath` with the working settings and returns false after logging the failure at the error
// level; exceptions of the exception families pass through.
#pragma once

#include "app/run_settings.h"

#include <QString>

class Application;

bool runUnifiDriver(Application* application, const QString& inputPath, const QString& outputPath,
                    const RunSettings& settings);
bool runThermoRawDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings);
bool runWatersRawDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings);
bool runWatersIonMobilityDriver(Application* application, const QString& inputPath, const QString& outputPath,
                                const RunSettings& settings);
bool runBrukerBafDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings);
bool runBrukerTdfDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings);
bool runXCaliburTxtDriver(Application* application, const QString& inputPath, const QString& outputPath,
                          const RunSettings& settings);
bool runCsvDriver(Application* application, const QString& inputPath, const QString& outputPath,
                  const RunSettings& settings);
