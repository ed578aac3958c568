// Radio traces in CSV or text files (-M trace.csv).
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/trace.h"
#include "readers/text/csv_radio_converter.h"

namespace {

int fuzzRadioCsv(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    nolda::TraceAcquisition radio;
    orvo::CSVRadioConverter converter;
    converter.convert(fuzzing::writeInput(data, size, QStringLiteral("trace.csv")), radio);
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("radio_csv", fuzzRadioCsv)
