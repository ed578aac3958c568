// UNIFI sample results: WatersMSeProtobufConverter or WatersDDAProtobufConverter, chosen by the mode,
// fetches the spectra (and filters them while reading), then the radio trace and the export.
#include "app/application.h"
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "app/signal_filter_step.h"
#include "model/enumerations.h"
#include "readers/waters/protobuf/waters_protobuf_converter.h"

#include <memory>

namespace {

// Only the MSE and DDS modes have a reader. Any other mode throws a QString naming the mode
// through modeText, and the throw happens inside the read callback given to runDriverSteps.
std::unique_ptr<orvo::WatersProtobufConverter> makeUnifiReader(int32_t mode)
{
    switch (mode) {
        case nolda::Mode::MSE:
            return std::make_unique<orvo::WatersMSeProtobufConverter>();
        case nolda::Mode::DDS:
            return std::make_unique<orvo::WatersDDAProtobufConverter>();
        default:
            throw QStringLiteral("Unexpected Acquisition mode: %1").arg(nolda::modeText(mode));
    }
}

}  // namespace

bool runUnifiDriver(Application* application, const QString& inputPath, const QString& outputPath,
                    const RunSettings& settings)
{
    DriverSteps steps;
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        // The reader is made anew on each call and owned by this unique_ptr, so the pointer given
        // to connectReader stays valid only until the callback returns.
        const std::unique_ptr<orvo::WatersProtobufConverter> reader = makeUnifiReader(settings.mode);
        if (application)
            application->connectReader(reader.get(), Application::ProgressKind::Unifi);
        reader->setUvMsRatio(settings.uvMsRatio);
        // The scan-rate, filter and threshold settings go to the reader itself, because this
        // reader filters while reading and applySignalFilter is not called here.
        reader->setScanRateReduction(settings.scanRateBase, settings.scanRateLogCoefficient);
        // As in applySignalFilter, an unknown filter method is not passed on.
        if (settings.filterMethod == RunSettings::FixedThreshold ||
            settings.filterMethod == RunSettings::AutomaticThreshold)
            reader->setFilterMode(settings.filterMethod);
        reader->setSignalThreshold(settings.filterThreshold);
        reader->setKeepProfile(settings.profile);
        const bool converted =
            reader->convert(settings.unifiToken, settings.unifiId, inputPath, settings.unifiUrl, settings.unifiHeaders,
                            acquisition, settings.convertUV, settings.solution, settings.mode, settings.acquisitionTime,
                            settings.saturationThreshold);
        // Results are logged only after a successful conversion, with the same two messages the
        // common filter step writes.
        if (converted)
            logFilterResults(reader->thresholds(), reader->discardedFraction());
        return converted;
    });
}
