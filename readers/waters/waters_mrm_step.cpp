/*
 * Reads MRM data from function 0 in two passes. readTransitions registers each transition with the
 * acquisition and as a chunk of the group. readChromatogram then reads each transition's
 * chromatogram and adds one single-point scan per kept point. Both passes number transition k as
 * chunk k + 1, which ties each scan to its chunk. Scan ids come from the caller's counter, which
 * is advanced so that later directories continue the sequence.
 */
#include "readers/waters/waters_mrm_step.h"

#include "diag/log.h"
#include "model/acquisition.h"
#include "readers/waters/masslynx_raw_chromatogram_reader.h"
#include "readers/waters/masslynx_raw_exception.h"
#include "readers/waters/masslynx_raw_info.h"

#include <QString>
#include <QtGlobal>
#include <vector>

namespace orvo {

namespace {

// MRM transitions are taken from the first function.
constexpr int kMrmFunction = 0;

void readTransitions(MassLynxRawInfo& info, int count, nolda::Acquisition& acquisition, nolda::ScanGroup& group)
{
    std::vector<nolda::ScanGroupChunk> chunks;
    for (int i = 0; i < count; ++i) {
        // Chunk ids are 1-based, so transition 0 becomes chunk 1.
        const auto [precursor, product] = info.getAcquisitionMassRange(kMrmFunction, i);
        acquisition.addMrmTransition(precursor, product);
        chunks.emplace_back(i + 1, nolda::ChunkType::MRM, precursor, product);
    }
    // The chunks are set in one call after the loop. A library failure inside the loop leaves the
    // group's chunks unset, while the transitions already added stay with the acquisition.
    group.setChunks(chunks);
}

void readChromatogram(MassLynxRawInfo& info, MassLynxRawChromatogramReader& reader, int transition,
                      const ScanRateReduction& reduction, nolda::ScanGroup& group, int& nextScanId)
{
    std::vector<float> times;
    std::vector<float> intensities;
    reader.readMRMChromatograms(kMrmFunction, {transition}, times, intensities);
    // Every point of this chromatogram takes the transition's precursor as its m/z.
    const float precursor = info.getAcquisitionMassRange(kMrmFunction, transition).first;
    const int pointCount = int(times.size());
    int thinning = 0;
    // Thinning needs at least two points and a positive base. Otherwise thinning stays 0 and every
    // point is kept.
    if (pointCount > 1 && reduction.base > 0.0) {
        const auto [start, end] = info.getAcquisitionTimeRange(kMrmFunction);
        thinning = thinningStep(pointCount, double(end) - double(start), reduction);
    }
    for (int j = 0; j < pointCount; ++j) {
        // Points are kept from the first at every thinning-th position: with a step of 3, points
        // 0, 3, 6 and so on stay.
        if (thinning != 0 && j % thinning != 0)
            continue;
        auto scan = std::make_unique<nolda::MSScan>();
        scan->setId(nextScanId++);
        scan->setStartTime(times[std::size_t(j)]);
        scan->spectrum().append(precursor, intensities[std::size_t(j)]);
        scan->setMassSpecPos(1);
        // This matches the chunk id that readTransitions gave this transition.
        scan->setChunkIndex(transition + 1);
        group.addScan(std::move(scan));
    }
}

}  // namespace

void readMrmChromatograms(const std::string& path, nolda::Acquisition& acquisition, nolda::ScanGroup& group,
                          const ScanRateReduction& reduction, int& nextScanId)
{
    try {
        MassLynxRawInfo info(path);
        MassLynxRawChromatogramReader reader(info);
        const int count = info.getMRMCount(kMrmFunction);
        readTransitions(info, count, acquisition, group);
        // A failure on transition k ends the loop, so the chromatograms of later transitions are
        // not read.
        for (int k = 0; k < count; ++k)
            readChromatogram(info, reader, k, reduction, group, nextScanId);
    } catch (const MassLynxRawException& e) {
        // The message the step has always left; the warning says why transitions are missing.
        qInfo("ERROR");
        log(kelt::log::WARNING,
            QString("Unable to read the MRM chromatograms of %1 (the transitions read before are kept): %2")
                .arg(QString::fromLocal8Bit(path.c_str()), QString::fromStdString(e.message())));
    }
}

}  // namespace orvo
