// Reader of Thermo raw files, through the Thermo access library (platform/vemo).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace nolda {
class Acquisition;
}

namespace orvo {

// Fills an acquisition from the MS scans, UV scans and one analog channel of a Thermo raw file.
//
// - MS scans become MS scans; abutting MS scans of one polarity (segments of one scan range) are joined
//   into one. MS/MS scans hang below their parent, found along their precursor chain
//   (model/created_scans.h), or stay in their group as orphans.
// - In MSE mode MS scans go to a low-energy group and MS/MS scans to one group per (activation, collision
//   energy); wide-window MS/MS scans carry the index of their m/z window (window_chunks.h).
// - Without the profile flag the library hands out centroids where it has them and profile scans are
//   centroided here; with it, profile points are kept (equal m/z summed).
// - Scan ids are the library's scan numbers; a scan dropped by the polarity filter or joined into its
//   predecessor leaves its number unused.
//
// Progress: convertStarted with the MS scan count (plus the UV scan count when UV is converted) once the
// file is open, convertAdvanced(n) after MS scan n and after UV scan (MS count + n), not while the run's
// progress reports an abort; convertFinished after a conversion that succeeded.
class XCaliburRawConverter : public QObject {
    Q_OBJECT
public:
    explicit XCaliburRawConverter(QObject* parent = nullptr);
    ~XCaliburRawConverter() override;

    // "pos" keeps positive scans only, "neg" negative ones only; anything else keeps every scan.
    void setPolarityFilter(const QString& polarity);
    // True: keep profile data as it is (no centroiding, by the library or here).
    void setProfile(bool profile);
    // Handed to the library, which thins UV scans to about this many per MS scan (0: every UV scan).
    void setUvMsRatio(int32_t ratio);

    // Fills `acquisition` (reset first) from the raw file at `path`; `radioTrace` is the analog channel
    // to read as the radio trace (0 to 3), or -1 for none. Returns false after logging a failure as an
    // error; an unreadable file is such a failure. A file that contradicts itself (MS level 0, precursor
    // chains that do not fit, scans the library cannot produce) throws Abort.
    bool convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution, int32_t mode,
                 double acquisitionTime, int32_t radioTrace);
    // Opens the raw file only to report its acquisition device. Returns false after logging a failure.
    bool inquire(const QString& path, int32_t& device);

signals:
    void convertStarted(const QString& msg, unsigned int stepCount);
    void convertAdvanced(unsigned int position);
    void convertFinished();

private:
    struct Private;
    class Conversion;

    std::unique_ptr<Private> d_;
};

}  // namespace orvo
