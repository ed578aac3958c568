// Reader of Bruker BAF acquisitions (".d" directories with analysis.baf).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace nolda {
class Acquisition;
}

namespace orvo {

// Fills an acquisition from a BAF acquisition: the spectra's metadata come from the SQLite cache that
// baf2sql keeps for the BAF file, their m/z and intensity arrays from baf2sql's array storage.
//
// - Every row of the cache's Spectra table, in Id order, becomes one scan whose id is its position
//   (1, 2, 3 …): an MS scan at MS level 1, otherwise an MS/MS scan hung below the parent found along
//   its precursor steps (model/created_scans.h), or kept as an orphan in its group.
// - Line (centroid) arrays are taken when the spectrum has both; otherwise profile arrays, centroided;
//   otherwise the scan has no points.
// - In MSE mode spectra of ScanMode 0 go to the low-energy group, all others to one high-energy group.
//
// Progress: convertStarted with the spectrum count after the header, convertAdvanced(n) after spectrum
// n (not while the run's progress reports an abort), convertFinished after the last spectrum.
class Baf2SqlConverter : public QObject {
    Q_OBJECT
public:
    explicit Baf2SqlConverter(QObject* parent = nullptr);
    ~Baf2SqlConverter() override;

    // The desired UV/MS scan ratio of the run; kept, unused (BAF acquisitions are read without UV).
    void setUvMsRatio(int32_t ratio);
    int32_t uvMsRatio() const;

    // Fills `acquisition` (reset first) from the acquisition directory `path`. Returns false after
    // logging the failure as an error; the scans made before a failure stay in the acquisition. The
    // array storage is closed on every way out.
    bool convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution, int32_t mode,
                 double acquisitionTime);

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
