// Thermo raw files: the real-file decoder and the substitute store, whichever the first bytes call for,
// through the reader (MS and UV scans, analog channel 0, centroiding of profile scans).
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/thermo/xcalibur_raw_converter.h"

namespace {

int fuzzThermoRaw(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    const QString path = fuzzing::writeInput(data, size, QStringLiteral("run.raw"));
    nolda::Acquisition acquisition;
    orvo::XCaliburRawConverter reader;
    fuzzing::allowReportedFailures([&] { reader.convert(path, acquisition, true, 0, nolda::Mode::DDS, 0.0, 0); });
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("thermo_raw", fuzzThermoRaw)
