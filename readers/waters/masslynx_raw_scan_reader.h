// Reads the spectra of a MassLynx acquisition, scan by scan. Output containers are reused (cleared and
// filled), so a caller reading many scans keeps its storage.
#pragma once

#include "readers/waters/masslynx_base_reader.h"

#include <string>
#include <vector>

namespace orvo {

class MassLynxRawScanReader : public MassLynxBaseReader {
public:
    explicit MassLynxRawScanReader(const std::string& path);
    explicit MassLynxRawScanReader(const MassLynxBaseReader& source);
    // A second scan reader on the same acquisition (a new handle, not a copy of this one).
    explicit MassLynxRawScanReader(const MassLynxRawScanReader& source);
    MassLynxRawScanReader& operator=(const MassLynxRawScanReader&) = delete;

    // Masses (m/z, or wavelengths for a "DAD" function) and intensities of one scan, of equal length.
    void readScan(int function, int scan, std::vector<float>& masses, std::vector<float>& intensities);
    // As readScan, with one flag byte per point (2 marks a saturated point).
    void readScanFlags(int function, int scan, std::vector<float>& masses, std::vector<float>& intensities,
                       std::vector<unsigned char>& flags);
};

}  // namespace orvo
