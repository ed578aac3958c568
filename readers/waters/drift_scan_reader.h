// Reads one scan of an ion-mobility function: one spectrum per drift bin, its points given as indices
// into the scan's mass scale.
#pragma once

#include "model/spectrum.h"
#include "processing/mz_filterer.h"
#include "readers/waters/scan_ref.h"

#include <QString>
#include <vector>

namespace nolda {
class ScanGroup;
}

namespace orvo {

namespace Extended {
class MassLynxRawScanReader;
}

class DriftScanReader {
public:
    // `path`: the raw directory, named in the failures.
    explicit DriftScanReader(const QString& path) : path_(path) {}

    // When false (the default), each drift bin's spectrum is replaced by its centroids.
    void setKeepProfile(bool keep) { keepProfile_ = keep; }

    // Appends to `group` one MSScan per drift bin i of scan `ref`: id (scan − 1)·driftCount + i + 1,
    // chunk index i + 1, the scan's retention time. `mzFiltered`: points the m/z filter rejects are
    // dropped. A scan whose mass scale cannot be read gives no scans, a drift bin that cannot be read
    // a scan without points; both are logged as warnings. Index and intensity arrays of different
    // lengths, or a mass index outside the mass scale, throw the failure as a QString.
    void read(Extended::MassLynxRawScanReader& reader, const ScanRef& ref, int driftCount, bool mzFiltered,
              nolda::ScanGroup& group);

private:
    bool readMassScale(Extended::MassLynxRawScanReader& reader, int function, int scan);
    void readBin(Extended::MassLynxRawScanReader& reader, int function, int scan, int bin);
    void collectPoints(int function, int scan, int bin, bool mzFiltered);
    nolda::Spectrum binSpectrum();
    void keepLastPointPerMz();

    QString path_;
    bool keepProfile_ = false;
    MzFilterer mzFilter_;
    // Reused from scan to scan.
    std::vector<float> scale_;
    int scaleOffset_ = 0;
    std::vector<int> indices_;
    std::vector<float> intensities_;
    std::vector<unsigned char> flags_;
    nolda::Spectrum points_;
};

}  // namespace orvo
