// timsTOF acquisitions through the reader: the metadata (analysis.tdf, SQLite) and the frames
// (analysis.tdf_bin) as two files of one input (fuzz_support.h); the choice byte converts in MSE mode
// when odd (diaPASEF windows, energy groups), in DDS mode otherwise (PASEF precursors).
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/bruker/tdf_converter.h"

#include <QDir>

namespace {

int fuzzTdfAcquisition(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    const fuzzing::TwoFiles files = fuzzing::splitInput(data, size);
    const QString directory = fuzzing::scratchDirectory() + QStringLiteral("/run.d");
    QDir().mkpath(directory);
    fuzzing::writeInput(files.first, QStringLiteral("run.d/analysis.tdf"));
    fuzzing::writeInput(files.second, QStringLiteral("run.d/analysis.tdf_bin"));
    nolda::Acquisition acquisition;
    orvo::TdfConverter reader;
    const int32_t mode = files.choice % 2 ? nolda::Mode::MSE : nolda::Mode::DDS;
    fuzzing::allowReportedFailures([&] { reader.convert(directory, acquisition, false, 0, mode, 0.0); });
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("tdf_acquisition", fuzzTdfAcquisition)
