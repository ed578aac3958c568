// Waters raw directories read through the MassLynx stand-in: a damaged or nonsensical substitute store
// (an SQLite file) inside a raw directory, converted in MSe mode with UV, lock mass and analog channel;
// a store of odd length goes through the ion-mobility reader instead.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "platform/masslynx/masslynx_raw.h"
#include "readers/waters/waters_ims_sdk_mse_raw_converter.h"
#include "readers/waters/waters_sdk_mse_raw_converter.h"

#include <QDir>

namespace {

int fuzzMassLynxStore(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    const QString directory = fuzzing::scratchDirectory() + QStringLiteral("/run.raw");
    QDir().mkpath(directory);
    fuzzing::writeInput(data, size, QStringLiteral("run.raw/" MASSLYNX_STORE_FILE_NAME));
    nolda::Acquisition acquisition;
    orvo::WatersSDKMSeRawConverter reader;
    reader.setLockMass(556.2771, 0.5);
    reader.setAnalogChannel(0);
    fuzzing::allowReportedFailures([&] {
        reader.convert(directory, acquisition, true, 0, nolda::Mode::MSE, 0.0, {1}, {2}, {3}, nolda::Device::WatersQTof,
                       {});
    });
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("masslynx_store", fuzzMassLynxStore)
