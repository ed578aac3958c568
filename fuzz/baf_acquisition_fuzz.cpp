// Bruker BAF acquisitions through the reader and the baf2sql stand-in: the cache (analysis.sqlite) and
// the array store (analysis.baf) as two files of one input (fuzz_support.h); the choice byte converts
// in MSE mode when odd, in DDS mode otherwise.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/bruker/baf2sql_converter.h"

#include <QDir>

namespace {

int fuzzBafAcquisition(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    const fuzzing::TwoFiles files = fuzzing::splitInput(data, size);
    const QString directory = fuzzing::scratchDirectory() + QStringLiteral("/run.d");
    QDir().mkpath(directory);
    fuzzing::writeInput(files.first, QStringLiteral("run.d/analysis.sqlite"));
    fuzzing::writeInput(files.second, QStringLiteral("run.d/analysis.baf"));
    nolda::Acquisition acquisition;
    orvo::Baf2SqlConverter reader;
    const int32_t mode = files.choice % 2 ? nolda::Mode::MSE : nolda::Mode::DDS;
    fuzzing::allowReportedFailures([&] { reader.convert(directory, acquisition, false, 0, mode, 0.0); });
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("baf_acquisition", fuzzBafAcquisition)
