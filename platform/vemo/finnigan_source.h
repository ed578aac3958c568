// The raw-file backend: serves the access library from a Thermo raw file as the instrument wrote it,
// through the decoder of ours (FinniganRawFile). Codes the file stores are turned into the library's codes
// (vemo_codes.h); a code the file stores but the decoder does not know becomes the library's "unknown".
//
// With centroiding on, a scan that stores peaks (the label peaks of an FT profile scan, the peaks of a
// centroid scan) hands those; otherwise a profile scan hands its profile as the vendor's library does,
// zeros included. Only the mass spectrometer is read: the backend offers no UV scans and no analog traces.
#pragma once

#include "platform/vemo/finnigan_raw_file.h"
#include "platform/vemo/raw_data_source.h"

#include <string>

namespace vemo {

class FinniganSource : public RawDataSource {
public:
    // Opens and checks the file; throws FinniganError (a vemo::Exception) naming it when it cannot be read.
    explicit FinniganSource(const std::string& path);

    int instrumentModel() const override { return instrumentModel_; }
    int msScanCount() const override { return int(file_.scanCount()); }
    int uvScanCount() const override { return 0; }
    bool readMSScan(int number, bool centroiding, MSScanRecord& scan) override;
    bool readUVScan(int number, UVScanRecord& scan) override;
    void readAnalogTrace(int channel, std::vector<double>& times, std::vector<double>& values) override;

private:
    FinniganRawFile file_;
    int instrumentModel_;
    FinniganScanPoints points_;
};

}  // namespace vemo
