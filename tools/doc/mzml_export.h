// `ventrel-doc mzml`: one acquisition of a document as an indexed mzML file.
#pragma once

#include "tools/doc/mzml_writer.h"

#include <cstdint>
#include <string>

namespace doctool {

struct MzmlExportResult {
    int64_t acquisitionId = 0;
    int64_t spectra = 0;
    int64_t points = 0;
};

// Exports acquisition `acquisitionId` (0: the document's only one) of `documentPath` into `outputPath`.
// The output appears only when complete; throws ToolError (naming the file) on any failure or when
// interrupted.
MzmlExportResult exportMzml(const std::string& documentPath, const std::string& outputPath, int64_t acquisitionId,
                            const MzmlOptions& options);

}  // namespace doctool
