// Protobuf spectrum streams as a UNIFI server sends them (and as -U id:FILE reads them): the stream
// reader and the scans made of its holders. The first byte chooses MSe or DDA and the energy.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/scan_group.h"
#include "readers/waters/protobuf/spectra_scan_builder.h"

#include <QBuffer>

namespace {

int fuzzProtobufStream(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzzing::ensureApplication();
    const std::uint8_t choice = data[0];
    QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QBuffer device(&stream);
    device.open(QIODevice::ReadOnly);

    nolda::Acquisition acquisition;
    orvo::SpectraScanBuilder::Settings settings;
    settings.mode = choice & 1 ? nolda::Mode::DDS : nolda::Mode::MSE;
    if (settings.mode == nolda::Mode::DDS)  // as the DDA converter does before reading
        acquisition.appendScanGroup(nolda::ScanGroup(1, nolda::ScanGroupType::DDS, 0.0));
    settings.keepProfile = choice & 2;
    settings.saturationThreshold = choice & 4 ? 1000.0 : 0.0;
    orvo::SpectraScanBuilder builder(
        acquisition, settings, [](nolda::ScanGroup&) {}, [] {});
    const orvo::UnifiEnergy energy = choice & 8 ? orvo::UnifiEnergy::High : orvo::UnifiEnergy::Low;
    fuzzing::allowReportedFailures([&] { builder.addStream(device, energy, QStringLiteral("fuzz")); });
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("protobuf_stream", fuzzProtobufStream)
