/*
 * Turns one ion-mobility scan into one MSScan per drift bin. read fetches the scan's mass scale
 * once, then for each bin reads the raw index, intensity and flag arrays into reused member
 * buffers, maps the indices through the scale into points_, and hands these to binSpectrum, which
 * sorts them and then either merges equal m/z or centroids them. The buffers are overwritten for
 * each bin, so readBin, collectPoints and binSpectrum must run in this order within a bin.
 */
#include "readers/waters/drift_scan_reader.h"

#include "diag/log.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/masslynx_points.h"
#include "readers/waters/masslynx_raw_exception.h"

#include <memory>

namespace orvo {

void DriftScanReader::read(Extended::MassLynxRawScanReader& reader, const ScanRef& ref, int driftCount, bool mzFiltered,
                           nolda::ScanGroup& group)
{
    // ScanRef numbers are 1-based; the library takes 0-based ones.
    const int function = ref.function - 1;
    const int scan = ref.scan - 1;
    if (!readMassScale(reader, function, scan))
        return;
    for (int bin = 0; bin < driftCount; ++bin) {
        readBin(reader, function, scan, bin);
        collectPoints(function, scan, bin, mzFiltered);
        auto msScan = std::make_unique<nolda::MSScan>();
        // Ids stay distinct across the group: with 200 bins, scan index 2 and bin 5 give 2·200 + 5
        // + 1 = 406.
        msScan->setId(scan * driftCount + bin + 1);
        msScan->setChunkIndex(bin + 1);
        msScan->setStartTime(ref.retentionTime);
        msScan->setMassSpecPos(1);
        msScan->setSpectrum(binSpectrum());
        group.addScan(std::move(msScan));
    }
}

bool DriftScanReader::readMassScale(Extended::MassLynxRawScanReader& reader, int function, int scan)
{
    try {
        reader.getDriftMassScale(function, scan, scale_, scaleOffset_);
        return true;
    } catch (const MassLynxRawException& e) {
        log(kelt::log::WARNING, QString("Unable to read GetMassScale scan %1 for function %2: %3, skip it")
                                    .arg(scan)
                                    .arg(function)
                                    .arg(QString::fromStdString(e.message())));
        return false;
    }
}

void DriftScanReader::readBin(Extended::MassLynxRawScanReader& reader, int function, int scan, int bin)
{
    try {
        reader.readDriftScanFlagsIndex(function, scan, bin, indices_, intensities_, flags_);
    } catch (const MassLynxRawException& e) {
        log(kelt::log::WARNING, QString("Unable to read scan %1 for function %2: %3, skip it")
                                    .arg(scan)
                                    .arg(function)
                                    .arg(QString::fromStdString(e.message())));
        // A bin that failed goes on with empty arrays, so it still yields a scan, only without
        // points.
        indices_.clear();
        intensities_.clear();
        flags_.clear();
    }
    // This also catches a library read whose arrays differ in length; the QString is not caught
    // here and leaves read.
    if (indices_.size() != intensities_.size())
        throw QStringLiteral("unconsitent mass/intensity array sizes");
}

void DriftScanReader::collectPoints(int function, int scan, int bin, bool mzFiltered)
{
    // An empty target list means no filtering, even when mzFiltered is set.
    const bool filterMz = mzFiltered && !mzFilter_.targetMzs().empty();
    const long long scaleSize = static_cast<long long>(scale_.size());
    nolda::Spectrum::Points& points = points_.mutablePoints();
    points.clear();
    points.reserve(indices_.size());
    for (std::size_t j = 0; j < indices_.size(); ++j) {
        // The library does not check its indices against the scale it hands out.
        const long long at = static_cast<long long>(indices_[j]) - scaleOffset_;
        // With an offset of 10 and a scale of 500 entries, only indices 10 to 509 are accepted.
        if (at < 0 || at >= scaleSize)
            throw QString(
                "Mass index %1 of drift bin %2 of scan %3 of function %4 lies outside the scan's mass "
                "scale (indices %5 to %6) in %7")
                .arg(indices_[j])
                .arg(bin)
                .arg(scan)
                .arg(function)
                .arg(scaleOffset_)
                .arg(static_cast<long long>(scaleOffset_) + scaleSize - 1)
                .arg(path_);
        const double mz = scale_[std::size_t(at)];
        if (filterMz && mzFilter_.rejects(mz))
            continue;
        // The flag array may be shorter than the indices; a point without a flag counts as not
        // saturated.
        const bool saturated = j < flags_.size() && flags_[j] == kMassLynxSaturatedFlag;
        points.push_back(nolda::SpectrumPoint{mz, intensities_[j], saturated});
    }
}

nolda::Spectrum DriftScanReader::binSpectrum()
{
    nolda::Spectrum::Points& points = points_.mutablePoints();
    // Sorting brings equal m/z next to each other, which keepLastPointPerMz relies on.
    orderByMz(points);
    nolda::Spectrum spectrum;
    if (keepProfile_) {
        keepLastPointPerMz();
        spectrum.setPoints(points);
    } else {
        centroidMassLynxProfile(points_, spectrum);
    }
    return spectrum;
}

// Of points ordered by m/z, a repeated m/z keeps the point read last (as a spectrum map would, without
// a map node per point).
void DriftScanReader::keepLastPointPerMz()
{
    nolda::Spectrum::Points& points = points_.mutablePoints();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Compacts in place, with kept counting the slots written: m/z 100, 100, 101 leave two
        // points, the later 100 overwriting the earlier one.
        if (kept > 0 && points[kept - 1].mz == points[i].mz)
            points[kept - 1] = points[i];
        else
            points[kept++] = points[i];
    }
    points.resize(kept);
}

}  // namespace orvo
