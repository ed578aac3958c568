// Reader of CSV spectra files: one MS and one MS/MS spectrum laid out as a small synthetic DDS run.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

namespace nolda {
class Acquisition;
}

namespace orvo {

// A CSV spectra file holds data lines "m/z,signal" and keyword lines that choose where the
// following points go: "MS" / "MSMS" (section, MS/MS at the start), "PROFILE" / "CENTROID" (data
// kind, profile at the start) and "PRECURSOR MZ,<m/z>". The file has no time axis, so the reader
// invents one: the MS spectrum rises and falls over seven MS scans (×1, ×10, ×50, ×10, ×1, with an
// empty scan at each end) and the MS/MS spectrum hangs below the apex scan.
//
// When the last data-kind keyword in force at the end of the file is PROFILE, both spectra are
// centroided and any CENTROID points read earlier are dropped; otherwise the profile points are.
class CSVConverter : public QObject {
    Q_OBJECT
public:
    explicit CSVConverter(QObject* parent = nullptr);
    ~CSVConverter() override;

    // Fills `acquisition` (reset first) from the file at `path`: its name is the path, the four run
    // settings are stored as given, and one DDS scan group holds the eight scans. Only the DDS mode
    // is accepted. Returns false after logging why; the acquisition may then hold a partial result.
    bool convert(const QString& path, nolda::Acquisition& acquisition, int32_t solution, int32_t device, int32_t mode,
                 double acquisitionTime);

signals:
    // Declared for the progress protocol of the readers; a CSV file is converted in one step and
    // never emits it.
    void advance(unsigned int position);
};

}  // namespace orvo
