// Reader of Bruker timsTOF acquisitions (".d" directories with analysis.tdf and analysis.tdf_bin).
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace nolda {
class Acquisition;
}

namespace orvo {

// Fills an acquisition from the frames of a timsTOF acquisition: the metadata come from analysis.tdf
// (SQLite), the frames through the timsdata library.
//
// - Every mobility scan of an MS1 frame becomes an MS scan; its chunkIndex names its mobility slice
//   among the chunks built from frame 1.
// - A PASEF frame gives one MS/MS scan per precursor, the merge of the precursor's mobility scans
//   (PasefPeakMerger), hung below the MS scan of its parent frame at the precursor's scan when there is
//   one.
// - A diaPASEF frame gives one MS/MS scan per mobility scan inside one of its isolation windows (MSE
//   mode only: the windows are read in MSE mode); scans outside every window are skipped with a warning,
//   and outside MSE mode one more warning at the end counts them.
// - In MSE mode MS scans go to a low-energy group and MS/MS scans to one group per collision energy.
// Scan ids run 1, 2, 3 … over the whole acquisition (and on over later conversions by the same reader).
//
// Progress: convertStarted with the frame count after the header, convertAdvanced(n) after frame n
// (not while the run's progress reports an abort), convertFinished after the last frame.
class TdfConverter : public QObject {
    Q_OBJECT
public:
    explicit TdfConverter(QObject* parent = nullptr);
    ~TdfConverter() override;

    // The desired UV/MS scan ratio of the run; kept, unused (timsTOF acquisitions carry no UV data).
    void setUvMsRatio(int32_t ratio);
    int32_t uvMsRatio() const;

    // Fills `acquisition` (reset first) from the acquisition directory `path`. Returns false after
    // logging the failure as an error; the scans made before a failure stay in the acquisition. The
    // timsdata handle is closed on every way out.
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
