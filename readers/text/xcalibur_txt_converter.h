// Reader of Xcalibur text exports: a run header, then one block of header lines and data packets
// per scan.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

namespace nolda {
class Acquisition;
}

namespace orvo {

// Each scan block becomes one scan of a single scan group, typed DDS at the end. The MS level comes
// from the block's "Precursor Mass" line and carries over to later blocks that have none; level 1
// gives an MS scan, any other level an MS/MS scan hanging below the last MS scan. Blocks marked
// "Profile" are centroided; the others are stored point by point.
//
// Progress: `advance` carries the bytes read so far / 10,000, after the run header and after each
// scan. When the run's progress reports an abort, UserAbort is thrown instead.
class XCaliburTxtConverter : public QObject {
    Q_OBJECT
public:
    explicit XCaliburTxtConverter(QObject* parent = nullptr);
    ~XCaliburTxtConverter() override;

    // Fills `acquisition` (reset once the file is open) from the export at `path`, storing the four
    // run settings as given. Returns false after logging a chain of messages, innermost first; the
    // scans read before a failure stay in the acquisition. Abort (a block at MS level other than 1
    // before any MS scan) and UserAbort leave as exceptions.
    bool convert(const QString& path, nolda::Acquisition& acquisition, int32_t solution, int32_t device, int32_t mode,
                 double acquisitionTime);

signals:
    void advance(unsigned int position);

private:
    struct Reading;

    bool processFile(Reading& reading, nolda::Acquisition& acquisition);
    bool convertHeader(Reading& reading, nolda::Acquisition& acquisition);
    bool convertScanGroup(Reading& reading, nolda::Acquisition& acquisition);
    bool convertScan(Reading& reading, nolda::Acquisition& acquisition);
    void reportProgress(const Reading& reading);
};

}  // namespace orvo
