// Helpers of the timsTOF reader tests: small acquisitions written with the generator's writer, a
// conversion through TdfConverter exported into an LC/MS document, and reading that document back.
#pragma once

#include "support/log_capture.h"
#include "tools/tdf_generator/tdf_writer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace orvo {
class TdfConverter;
}

namespace tdftest {

// A peak given by TOF index: (scan, TOF index, intensity).
using TofPeak = std::tuple<uint32_t, uint32_t, uint32_t>;

tdfgen::FramePeaks framePeaks(uint32_t scans, std::vector<TofPeak> peaks);

tdfgen::FrameInfo frameInfo(tdfgen::MsMsType type, double seconds, char polarity = '+');

// A PASEF precursor row pair (Precursors + PasefFrameMsMsInfo) of `frame`; the writer's scan end is
// exclusive, so `scanEnd` here is what PasefFrameMsMsInfo.ScanNumEnd holds.
void addPrecursor(tdfgen::TdfWriter& writer, int64_t frame, int64_t id, double mz, uint32_t scanBegin, uint32_t scanEnd,
                  double scanNumber, int64_t parent, double collisionEnergy = 25.0);

// The texts as std::string, which the reader tests compare with.
std::vector<std::string> standardStrings(const QStringList& texts);

// What a conversion left: its result, what it logged, and the document it was exported to.
struct Conversion {
    bool ok = false;
    std::shared_ptr<testsupport::LogCapture> capture;
    QString document;
    std::vector<unsigned> advanced;  // positions of convertAdvanced
    QStringList started;             // "message|steps" of convertStarted
    int finished = 0;                // convertFinished count

    std::vector<std::string> errors() const { return standardStrings(capture->errors()); }
    std::vector<std::string> warnings() const { return standardStrings(capture->warnings()); }
    std::vector<std::string> infos() const { return standardStrings(capture->infos()); }
    QStringList rows(const QString& sql) const;
    QString value(const QString& sql) const;
    // The rows of `sql` as numbers with all their digits.
    std::vector<std::vector<double>> numbers(const QString& sql) const;
};

// Rows of a SELECT as doubles (sqlite3_column_double), so that stored m/z values compare exactly.
std::vector<std::vector<double>> queryNumbers(const QString& dbPath, const QString& sql);

// Converts the acquisition directory `directory` with TdfConverter in `mode` (nolda::Mode) and exports
// whatever the acquisition holds into `document` (also after a failed conversion; not at all when
// `document` is empty).
Conversion convertAndExport(const QString& directory, int32_t mode, const QString& document);
// The same with a reader that may have converted before (what a reader keeps between conversions).
Conversion convertAndExport(orvo::TdfConverter& converter, const QString& directory, int32_t mode,
                            const QString& document);

// The TOF index whose m/z lies nearest `mz` + `offset` from the index nearest `mz`.
uint32_t tofIndexAtOffset(const tdfgen::TdfWriter& writer, double mz, double offset);

// Number of open file descriptors of this process that refer to `path`.
int openDescriptorsOf(const QString& path);

}  // namespace tdftest
