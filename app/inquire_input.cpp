#include "app/inquire_input.h"

#include "app/application.h"
#include "app/exception_policy.h"
#include "app/input_dispatch.h"
#include "diag/log.h"
#include "model/enumerations.h"
#include "readers/thermo/xcalibur_raw_converter.h"

#include <QFileInfo>

namespace {

// The device of a Thermo raw file, as its instrument model says.
int32_t thermoRawFileDevice(const QString& inputPath)
{
    orvo::XCaliburRawConverter reader;
    int32_t device = nolda::Device::None;
    if (!reader.inquire(inputPath, device)) {
        orvo::log(kelt::log::ERROR, "Error during input file inquiry");
        throw QStringLiteral("Error during XCalibur Raw file inquiry");
    }
    return device;
}

// Finds the device of the input and logs it; every failure is thrown. Only Thermo raw files are
// opened: the other kinds of input tell their device by their name alone.
void inquireDevice(const QString& inputPath)
{
    const QString suffix = formatKey(inputPath);
    const bool isDirectory = QFileInfo(inputPath).isDir();
    int32_t device = nolda::Device::None;
    if ((suffix == QLatin1String("RAW") || suffix == QLatin1String("raw")) && !isDirectory) {
        device = thermoRawFileDevice(inputPath);
    } else if (suffix == QLatin1String("raw") && isDirectory) {
        device = nolda::Device::WatersQTof;
    } else if (suffix == QLatin1String("TXT")) {
        orvo::log(kelt::log::ERROR, "MassLynx Text file not supported yet");
        throw QStringLiteral("Error during MassLynx text file inquiry");
    } else if (suffix != QLatin1String("txt")) {
        throw QString(QStringLiteral("Unknown file-format extension for file: ") + inputPath);
    }
    orvo::log(kelt::log::INFO, "Acquisition device:" + nolda::deviceText(device));
}

}  // namespace

int inquireInput(Application* /*application*/, const QString& inputPath)
{
    return runWithExceptionPolicy([&] { inquireDevice(inputPath); });
}
