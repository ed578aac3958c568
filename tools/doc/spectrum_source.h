// The scans of one acquisition, in the order of an mzML run (retention time, then document order),
// each with what its spectrum element tells, and the points of any scan on request.
//
// A document has no index on ms_specdata(scan_id) unless `ventrel-doc index` added one, and looking a
// scan's points up without it costs a pass over the whole table. So one pass at the start notes, per
// scan, the row-id range its points occupy (a conversion writes a scan's points as one run of rows);
// each spectrum is then read by row id, which the table's primary key serves directly. The scan_id
// test stays in the query, so a document whose runs are interleaved is still read correctly.
#pragma once

#include "tools/doc/lcms_document.h"
#include "tools/doc/mobility.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doctool {

struct PrecursorRecord {
    double mz = 0;
    int64_t parentScanId = 0;  // 0: no parent scan in this acquisition
    double collisionEnergy = 0;
    std::string activation;
    // Isolation window as m/z bounds; both 0 when the document does not know it.
    double windowLow = 0;
    double windowHigh = 0;
};

struct ScanRecord {
    int64_t id = 0;  // row id in `scans`
    double timeMinutes = 0;
    int64_t msLevel = 1;
    std::string polarity;
    std::optional<double> mobility;  // see mobilityKind()
    std::optional<PrecursorRecord> precursor;
};

struct SpectrumPoints {
    std::vector<double> mz;
    std::vector<float> intensity;
    void clear();
};

struct AcquisitionHeader {
    int64_t id = 0;
    std::string name;
    std::string device;
};

class SpectrumSource {
public:
    // The acquisition with `acquisitionId`, or the document's only one when it is 0. Throws ToolError
    // when there is no such acquisition, or several and none was chosen.
    SpectrumSource(LcmsDocument& document, int64_t acquisitionId);
    ~SpectrumSource();

    const AcquisitionHeader& acquisition() const { return acquisition_; }
    MobilityKind mobilityKind() const { return mobilityKind_; }
    int64_t scanCount() const { return scanCount_; }

    // The next scan in run order; false after the last.
    bool next(ScanRecord& scan);
    // The points of scan `scanId` in document order (replacing what `points` held).
    void readPoints(int64_t scanId, SpectrumPoints& points);

private:
    struct RowRange;
    void chooseAcquisition(int64_t acquisitionId);
    void notePointRanges();
    const RowRange* pointRange(int64_t scanId) const;

    LcmsDocument& document_;
    AcquisitionHeader acquisition_;
    MobilityKind mobilityKind_ = MobilityKind::DriftTime;
    int64_t scanCount_ = 0;
    std::vector<RowRange> pointRanges_;  // sorted by scan id
    std::unique_ptr<SqliteQuery> scans_;
    std::unique_ptr<SqliteQuery> points_;
};

}  // namespace doctool
