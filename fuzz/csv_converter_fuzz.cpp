// The CSV reader's input files.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/text/csv_converter.h"

namespace {

int fuzzCsvConverter(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    nolda::Acquisition acquisition;
    orvo::CSVConverter converter;
    // The input is written to spectra.csv and converted in DDS mode. No failure catcher wraps this
    // call, so any exception it throws propagates out of the entry.
    converter.convert(fuzzing::writeInput(data, size, QStringLiteral("spectra.csv")), acquisition, 0, 0,
                      nolda::Mode::DDS, 0.0);
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("csv_converter", fuzzCsvConverter)
