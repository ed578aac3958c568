// Waters MassLynx raw directories, plain and ion mobility. The mode chooses the reader of a plain
// directory: MSE and MRM WatersSDKMSeRawConverter, DDS WatersSDKDDARawConverter, MSMS
// WatersSDKMSMSRawConverter; an ion-mobility directory is read by WatersIMSDKMSeRawConverter, in mode
// MSE only. Each gets the run's settings with the lock mass from resolveLockMass, converts, and its own
// filter results are logged. A -M digit names the analog channel holding the radio trace, which the
// reader reads itself.
#include "app/application.h"
#include "app/driver_steps.h"
#include "app/drivers.h"
#include "app/lock_mass.h"
#include "app/radio_step.h"
#include "app/signal_filter_step.h"
#include "model/enumerations.h"
#include "readers/waters/waters_ims_sdk_mse_raw_converter.h"
#include "readers/waters/waters_sdk_dda_raw_converter.h"
#include "readers/waters/waters_sdk_mse_raw_converter.h"
#include "readers/waters/waters_sdk_msms_raw_converter.h"

namespace {

[[noreturn]] void throwUnexpectedMode(int32_t mode)
{
    // A mode without a text form (none given) throws the model's own exception here.
    throw QStringLiteral("Unexpected Acquisition mode: %1").arg(nolda::modeText(mode));
}

// The settings every Waters raw reader takes, with the analog channel of a -M digit (read the same way
// for every input that has analog channels); `profile` is left to the caller (not handed for MSMS).
void handCommonSettings(Application* application, const QString& inputPath, const RunSettings& settings,
                        orvo::WatersConverterBase& reader)
{
    reader.setUvMsRatio(settings.uvMsRatio);
    reader.setScanRateReduction(settings.scanRateBase, settings.scanRateLogCoefficient);
    if (settings.filterMethod == RunSettings::FixedThreshold ||
        settings.filterMethod == RunSettings::AutomaticThreshold)
        reader.setFilterMode(settings.filterMethod);
    reader.setSignalThreshold(settings.filterThreshold);
    reader.setLockMass(resolveLockMass(application, inputPath, settings), settings.lockMassTolerance);
    const int analogChannel = radioAnalogChannel(settings.radioMeasurement);
    if (analogChannel != -1)
        reader.setAnalogChannel(analogChannel);
}

// What the driver does around a Waters reader: a -M digit is the reader's analog channel, not a file.
DriverSteps watersDriverSteps(const RunSettings& settings)
{
    DriverSteps steps;
    steps.analogChannelInUse = radioAnalogChannel(settings.radioMeasurement) != -1;
    return steps;
}

// Converts with `reader`, whose settings are handed over; logs its filter results on success.
template <typename Convert>
bool convertWith(Application* application, orvo::WatersConverterBase& reader, Application::ProgressKind progress,
                 Convert convert)
{
    if (application)
        application->connectReader(&reader, progress);
    if (!convert())
        return false;
    logFilterResults(reader.thresholds(), reader.discardedFraction());
    return true;
}

bool convertMSe(Application* application, const QString& inputPath, const RunSettings& settings,
                nolda::Acquisition& acquisition)
{
    orvo::WatersSDKMSeRawConverter reader;
    handCommonSettings(application, inputPath, settings, reader);
    reader.setFunctionThresholds(settings.functionThresholds);
    reader.setKeepProfile(settings.profile);
    return convertWith(application, reader, Application::ProgressKind::MassLynx, [&] {
        return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                              settings.acquisitionTime, settings.lowEnergyFunctions, settings.highEnergyFunctions,
                              settings.lockMassFunctions, settings.device, settings.boundingBoxes);
    });
}

bool convertDDA(Application* application, const QString& inputPath, const RunSettings& settings,
                nolda::Acquisition& acquisition)
{
    orvo::WatersSDKDDARawConverter reader;
    handCommonSettings(application, inputPath, settings, reader);
    reader.setKeepProfile(settings.profile);
    return convertWith(application, reader, Application::ProgressKind::MassLynx, [&] {
        return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                              settings.acquisitionTime, nolda::Device::WatersQTof);
    });
}

bool convertMSMS(Application* application, const QString& inputPath, const RunSettings& settings,
                 nolda::Acquisition& acquisition)
{
    orvo::WatersSDKMSMSRawConverter reader;
    handCommonSettings(application, inputPath, settings, reader);
    return convertWith(application, reader, Application::ProgressKind::XCalibur, [&] {
        return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                              settings.acquisitionTime, nolda::Device::WatersQTof);
    });
}

}  // namespace

bool runWatersRawDriver(Application* application, const QString& inputPath, const QString& outputPath,
                        const RunSettings& settings)
{
    const DriverSteps steps = watersDriverSteps(settings);
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        switch (settings.mode) {
            case nolda::Mode::MSE:
            case nolda::Mode::MRM:
                return convertMSe(application, inputPath, settings, acquisition);
            case nolda::Mode::DDS:
                return convertDDA(application, inputPath, settings, acquisition);
            case nolda::Mode::MSMS:
                return convertMSMS(application, inputPath, settings, acquisition);
            default:
                throwUnexpectedMode(settings.mode);
        }
    });
}

bool runWatersIonMobilityDriver(Application* application, const QString& inputPath, const QString& outputPath,
                                const RunSettings& settings)
{
    const DriverSteps steps = watersDriverSteps(settings);
    return runDriverSteps(application, outputPath, settings, steps, [&](nolda::Acquisition& acquisition) {
        if (settings.mode != nolda::Mode::MSE)
            throwUnexpectedMode(settings.mode);
        orvo::WatersIMSDKMSeRawConverter reader;
        handCommonSettings(application, inputPath, settings, reader);
        reader.setKeepProfile(settings.profile);
        return convertWith(application, reader, Application::ProgressKind::MassLynx, [&] {
            return reader.convert(inputPath, acquisition, settings.convertUV, settings.solution, settings.mode,
                                  settings.acquisitionTime);
        });
    });
}
