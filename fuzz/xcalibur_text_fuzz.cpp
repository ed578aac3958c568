// Xcalibur text exports.
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_target.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "readers/text/xcalibur_txt_converter.h"

namespace {

int fuzzXcaliburText(const std::uint8_t* data, std::size_t size)
{
    fuzzing::ensureApplication();
    nolda::Acquisition acquisition;
    orvo::XCaliburTxtConverter converter;
    const QString path = fuzzing::writeInput(data, size, QStringLiteral("export.txt"));
    // A file whose first scan is an MS/MS scan ends with "No parent scan available" (status 2).
    fuzzing::allowReportedFailures([&] { converter.convert(path, acquisition, 0, 0, nolda::Mode::DDS, 0.0); });
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("xcalibur_text", fuzzXcaliburText)
