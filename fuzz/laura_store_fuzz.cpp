// Laura measurements (-M run.Measurement), read through the stand-in of the Laura server.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/trace.h"
#include "readers/text/laura_raw_converter.h"

namespace {

int fuzzLauraStore(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    nolda::TraceAcquisition radio;
    orvo::LauraRawConverter converter;
    converter.convert(fuzzing::writeInput(data, size, QStringLiteral("run.Measurement")), radio);
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("laura_store", fuzzLauraStore)
