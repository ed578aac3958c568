// Writes one acquisition as indexed mzML 1.1, spectrum by spectrum: the header, each spectrum as it
// comes, then the spectrum index, the index offset and the SHA-1 checksum of everything before it.
// Only one spectrum's text is held at a time; the index keeps a scan id and an offset per spectrum.
#pragma once

#include "tools/doc/binary_array_encoder.h"
#include "tools/doc/mzml_vocabulary.h"
#include "tools/doc/output_file.h"
#include "tools/doc/spectrum_source.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace doctool {

struct MzmlOptions {
    bool zlib = false;     // compress the binary arrays
    bool profile = false;  // the document holds profile spectra (converted with -p)
};

struct RunDescription {
    AcquisitionHeader acquisition;
    std::string documentPath;
    MobilityKind mobilityKind = MobilityKind::DriftTime;
};

class MzmlWriter {
public:
    MzmlWriter(OutputFile& out, const MzmlOptions& options);

    void writeHeader(const RunDescription& run, int64_t spectrumCount);
    void writeSpectrum(const ScanRecord& scan, const SpectrumPoints& points);
    // Closes the run and writes the index and the checksum.
    void writeFooter();

    int64_t spectraWritten() const { return static_cast<int64_t>(offsets_.size()); }

private:
    void appendDescription(const ScanRecord& scan, const SpectrumPoints& points);
    void appendScan(const ScanRecord& scan);
    void appendPrecursor(const PrecursorRecord& precursor);
    void appendIsolation(const PrecursorRecord& precursor);
    void appendArray(const std::string& encoded, const CvTerm& type, const CvTerm& array, const UnitTerm& unit);

    OutputFile& out_;
    MzmlOptions options_;
    MobilityKind mobilityKind_ = MobilityKind::DriftTime;
    BinaryArrayEncoder encoder_;
    std::string text_;                                   // the spectrum being written
    std::vector<std::pair<int64_t, uint64_t>> offsets_;  // scan id, byte offset of its <spectrum>
};

}  // namespace doctool
