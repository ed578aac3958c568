/*
 * Builds a reproducible synthetic run and feeds it, frame by frame, into a TdfWriter. RunBuilder
 * checks the settings and writes the diaPASEF window groups. It then writes, for each cycle, one
 * MS1 frame, that cycle's PASEF frames and its diaPASEF frames. A single seeded Random makes every
 * choice, so the order of the draws fixes the output, and moving any draw changes all later
 * values. The strongest MS1 peak of each scan is kept from each MS1 frame for the PASEF frames of
 * the same cycle. The peak, precursor and window buffers are reused from frame to frame.
 */
#include "tools/tdf_generator/synthetic_run.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace tdfgen {

namespace {

// splitmix64: small, fast, and the same sequence on every platform (unlike std distributions).
class Random {
public:
    // The state advances by a fixed constant on each call and is then mixed. Each value therefore
    // depends only on the seed and the number of earlier draws.
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    uint32_t between(uint32_t low, uint32_t high) { return low + uint32_t(next() % (uint64_t(high) - low + 1)); }
    // Scales the top 53 bits of a draw into [0, 1); 1 itself is never returned.
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // A count with the given mean: uniform in [0, 2 · mean].
    uint32_t countWithMean(double mean) { return between(0, uint32_t(std::lround(2.0 * std::max(0.0, mean)))); }
    // Ion counts as detectors give them: mostly small, now and then large.
    uint32_t intensity()
    {
        // One draw in twenty is multiplied. For example, base 50 with factor 100 gives 5,000, and
        // the largest possible intensity is 99 × 200 = 19,800.
        const uint32_t base = between(10, 99);
        return next() % 20 == 0 ? base * between(2, 200) : base;
    }

private:
    uint64_t state_;
};

// Holds references to the settings and the writer, so both must outlive build(). A builder is
// meant for one build() call, since its counters and generator are never reset.
class RunBuilder {
public:
    RunBuilder(const SyntheticRunSettings& settings, TdfWriter& writer)
        : settings_(settings), writer_(writer), random_(settings.seed)
    {
    }

    SyntheticRunSummary build()
    {
        // Checked before any row is added, so bad settings throw before this builder has written
        // anything.
        validate();
        // The groups are written before any cycle, because each diaPASEF frame's DiaFrameMsMsInfo
        // row names its group id.
        writeDiaWindowGroups();
        for (uint32_t cycle = 0; cycle < settings_.cycles; ++cycle) {
            // The MS1 frame's id becomes the Parent of every precursor chosen in this cycle.
            const int64_t parent = writeMs1Frame();
            for (uint32_t k = 0; k < settings_.pasefFramesPerCycle; ++k)
                writePasefFrame(parent, k);
            for (uint32_t k = 0; k < settings_.diaFramesPerCycle; ++k)
                writeDiaFrame(int64_t(k) + 1);
        }
        return summary_;
    }

private:
    void validate() const
    {
        if (settings_.scans == 0)
            throw std::invalid_argument("a run needs at least one scan per frame");
        if (settings_.cycles == 0)
            throw std::invalid_argument("a run needs at least one cycle");
        // Every precursor needs a slot of at least one scan, so precursors may not outnumber
        // scans. The check applies only when PASEF frames are written.
        if (settings_.pasefFramesPerCycle > 0 && settings_.precursorsPerPasefFrame > settings_.scans)
            throw std::invalid_argument("more precursors per PASEF frame (" +
                                        std::to_string(settings_.precursorsPerPasefFrame) + ") than scans (" +
                                        std::to_string(settings_.scans) + ")");
        // The dia windows split the scan range, so each needs at least one scan.
        if (settings_.diaFramesPerCycle > 0 &&
            (settings_.diaWindowsPerFrame == 0 || settings_.diaWindowsPerFrame > settings_.scans))
            throw std::invalid_argument("diaPASEF windows per frame must be between 1 and the scan count");
    }

    // One ScanMode serves every frame of the run: 8 if there are PASEF frames, otherwise 9 if
    // there are diaPASEF frames, otherwise 0.
    int scanMode() const
    {
        if (settings_.pasefFramesPerCycle > 0)
            return 8;
        return settings_.diaFramesPerCycle > 0 ? 9 : 0;
    }

    FrameInfo nextFrameInfo(MsMsType type)
    {
        FrameInfo info;
        // Derived from the number of frames written so far. With start 60 s and 0.1 s per frame,
        // the fourth frame (three already written) gets 60.3 s, so times stay unique.
        info.time = settings_.startSeconds + double(summary_.frames) * settings_.frameSeconds;
        info.polarity = settings_.polarity;
        info.scanMode = scanMode();
        info.msmsType = type;
        return info;
    }

    int64_t addFrame(MsMsType type)
    {
        // The writer reads peaks_ as the caller filled it and assigns the frame id. The summary
        // counts the frame after the writer accepts it.
        const int64_t id = writer_.addFrame(nextFrameInfo(type), peaks_);
        ++summary_.frames;
        summary_.peaks += peaks_.peakCount();
        return id;
    }

    // Random distinct TOF indices in [low, high], ascending, added to `scan`.
    void addRandomPeaks(uint32_t scan, uint32_t count, uint32_t low, uint32_t high)
    {
        // Sorting followed by unique drops repeated draws, so a scan can hold fewer peaks than
        // count. For example, draws 7, 3, 7 give 3 and 7.
        scratch_.clear();
        for (uint32_t k = 0; k < count; ++k)
            scratch_.push_back(random_.between(low, high));
        std::sort(scratch_.begin(), scratch_.end());
        scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
        for (uint32_t tof : scratch_)
            peaks_.addPeak(scan, tof, random_.intensity());
    }

    int64_t writeMs1Frame()
    {
        peaks_.reset(settings_.scans);
        for (uint32_t scan = 0; scan < settings_.scans; ++scan)
            addRandomPeaks(scan, random_.countWithMean(settings_.peaksPerScan), writer_.firstTofIndex(),
                           writer_.lastTofIndex());
        // Keep the frame's most intense peak per scan: the precursors of the cycle are chosen from them.
        strongest_.assign(settings_.scans, Peak());
        // Peaks lie one scan after another, so the running index peak walks the flat arrays while
        // peakCounts[scan] bounds each scan. A scan without peaks keeps intensity 0.
        for (uint32_t scan = 0, peak = 0; scan < settings_.scans; ++scan) {
            for (uint32_t k = 0; k < peaks_.peakCounts[scan]; ++k, ++peak) {
                // The strict comparison keeps the first of several equally intense peaks.
                if (peaks_.intensities[peak] > strongest_[scan].intensity)
                    strongest_[scan] = Peak{peaks_.tofIndices[peak], peaks_.intensities[peak]};
            }
        }
        ++summary_.ms1Frames;
        return addFrame(MsMsType::MS1);
    }

    // The precursors of one PASEF frame take equal slots of the scan range, each isolated over up to 30
    // scans around a scan whose most intense MS1 peak is the precursor. The cycle's PASEF frames place
    // their windows at different points of the slots, so that they pick different precursors.
    void writePasefFrame(int64_t parent, uint32_t indexInCycle)
    {
        const uint32_t count = settings_.precursorsPerPasefFrame;
        precursors_.clear();
        windows_.clear();
        peaks_.reset(settings_.scans);
        // Example: 200 scans, 4 precursors, 2 PASEF frames per cycle. Then slot = 50 and width =
        // 30. The offset is 20 × 1 / 3 = 6 for the first frame and 20 × 2 / 3 = 13 for the second.
        // So the windows begin at 6, 56, 106, 156 and at 13, 63, 113, 163.
        const uint32_t slot = count > 0 ? settings_.scans / count : 0;
        // The window is capped at 30 scans and never narrower than 1. With no precursors, slot is
        // 0 and the loop below does not run.
        const uint32_t width = std::max<uint32_t>(1, std::min<uint32_t>(slot, 30));
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t begin =
                k * slot + uint32_t(uint64_t(slot - width) * (indexInCycle + 1) / (settings_.pasefFramesPerCycle + 1));
            // begin + width never passes (k + 1) × slot, so apex is a valid index into strongest_
            // below the scan count.
            const uint32_t apex = begin + width / 2;
            Peak source = strongest_[apex];
            // If the apex scan had no MS1 peak, a random TOF and intensity stand in, so every
            // precursor still gets an m/z.
            if (source.intensity == 0)
                source = Peak{random_.between(writer_.firstTofIndex(), writer_.lastTofIndex()), random_.intensity()};
            const double mz = writer_.mzConverter().mz(source.tof);

            Precursor precursor;
            precursor.id = int64_t(++summary_.precursors);
            precursor.largestPeakMz = mz;
            precursor.averageMz = mz + 0.25;
            precursor.monoisotopicMz = mz;
            precursor.charge = int(random_.between(1, 3));
            precursor.scanNumber = apex + 0.4 * random_.unit();  // rounds to the apex scan
            precursor.intensity = source.intensity;
            precursor.parent = parent;
            precursors_.push_back(precursor);

            PasefWindow window;
            window.scanNumBegin = begin;
            window.scanNumEnd = begin + width;
            window.isolationMz = precursor.averageMz;
            // Width and energy step with m/z. For example, m/z 650 gets width 2.0 and energy 30,
            // and m/z 950 gets width 3.0 and energy 40.
            window.isolationWidth = mz < 700.0 ? 2.0 : 3.0;
            window.collisionEnergy = mz < 500.0 ? 20.0 : mz < 900.0 ? 30.0 : 40.0;
            window.precursor = precursor.id;
            windows_.push_back(window);

            addFragmentPeaks(window.scanNumBegin, window.scanNumEnd, source.tof);
        }
        // The frame is added before its windows are written, because each window row needs the
        // frame id filled in below.
        const int64_t frame = addFrame(MsMsType::PASEF);
        ++summary_.pasefFrames;
        for (const Precursor& precursor : precursors_)
            writer_.addPrecursor(precursor);
        for (PasefWindow& window : windows_) {
            window.frame = frame;
            writer_.addPasefWindow(window);
        }
    }

    // Fragments of one precursor recur in most of its scans (one TOF step apart at most), as real
    // fragments do, so that merging the scans has something to merge.
    void addFragmentPeaks(uint32_t begin, uint32_t end, uint32_t precursorTof)
    {
        // Fragments lie at or below the precursor's TOF. Capping high at lastTofIndex − 1 keeps a
        // fragment shifted up by one step inside the TOF range.
        const uint32_t high = std::max(writer_.firstTofIndex(), std::min(precursorTof, writer_.lastTofIndex() - 1));
        fragments_.clear();
        // The fragment list is fixed at twice the mean, at least one. Each fragment appears in a
        // scan with chance one half, so a mean of 3 gives 6 fragments and about 3 per scan.
        const uint32_t count = std::max<uint32_t>(1, uint32_t(std::lround(2.0 * settings_.fragmentPeaksPerScan)));
        for (uint32_t k = 0; k < count; ++k)
            fragments_.push_back(Peak{random_.between(writer_.firstTofIndex(), high), random_.intensity()});
        for (uint32_t scan = begin; scan < end; ++scan) {
            scratch_.clear();
            for (const Peak& fragment : fragments_) {
                if (random_.next() % 2 != 0)
                    continue;
                const uint32_t step = random_.between(0, 2);
                // The step shifts the fragment's TOF by −1, 0 or +1. A fragment at TOF 0 takes 0
                // to 2 instead, so the unsigned value cannot wrap below zero.
                scratch_.push_back(fragment.tof == 0 ? step : fragment.tof + step - 1);
            }
            std::sort(scratch_.begin(), scratch_.end());
            // Shifted fragments can land on the same TOF, so duplicates are dropped before adding.
            scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
            for (uint32_t tof : scratch_)
                peaks_.addPeak(scan, tof, random_.intensity());
        }
    }

    // Window groups share the scan range in equal parts (the scan at each inner boundary stays outside
    // every window, as in real runs); higher scans isolate lower m/z, and each group shifts its windows.
    void writeDiaWindowGroups()
    {
        const uint32_t groups = settings_.diaFramesPerCycle;
        const uint32_t count = settings_.diaWindowsPerFrame;
        if (groups == 0)
            return;
        const TdfWriterOptions& options = writer_.options();
        // Each window of each group gets an equal share of the m/z range, at least 5. For example,
        // 100–1700 with 2 windows and 1 group gives width 800.
        const double width = std::max(5.0, (options.mzUpper - options.mzLower) / double(count * groups));
        for (uint32_t group = 1; group <= groups; ++group) {
            std::vector<DiaWindow> windows;
            for (uint32_t k = 0; k < count; ++k) {
                DiaWindow window;
                // For example, 20 scans and 2 windows give [0, 10) trimmed to [0, 9), then [10,
                // 20). Scan 9 lies outside both windows, and the last window keeps its end.
                window.scanNumBegin = uint32_t(uint64_t(k) * settings_.scans / count);
                window.scanNumEnd = uint32_t(uint64_t(k + 1) * settings_.scans / count);
                if (k + 1 < count && window.scanNumEnd - window.scanNumBegin > 1)
                    --window.scanNumEnd;
                // Window k of group g takes slot k × groups + g − 1, counted down from mzUpper.
                // With 2 groups, group 1 takes slots 0 and 2, and group 2 takes slots 1 and 3.
                const double centre = options.mzUpper - (double(k * groups + group - 1) + 0.5) * width;
                // When the 5 m/z minimum makes the slots overrun the range, the centre is held at
                // mzLower + width / 2.
                window.isolationMz = std::max(centre, options.mzLower + width / 2.0);
                window.isolationWidth = width;
                // 20 plus 0.02 per m/z unit, rounded to hundredths. For example, m/z 1300 gives
                // 46.
                window.collisionEnergy = std::round(100.0 * (20.0 + 0.02 * window.isolationMz)) / 100.0;
                windows.push_back(window);
            }
            writer_.addDiaWindowGroup(group, windows);
        }
    }

    void writeDiaFrame(int64_t group)
    {
        // A diaPASEF frame's peaks are drawn like MS1 peaks but with the MS/MS mean, and no
        // strongest peaks are kept.
        peaks_.reset(settings_.scans);
        for (uint32_t scan = 0; scan < settings_.scans; ++scan)
            addRandomPeaks(scan, random_.countWithMean(settings_.fragmentPeaksPerScan), writer_.firstTofIndex(),
                           writer_.lastTofIndex());
        const int64_t frame = addFrame(MsMsType::DiaPASEF);
        ++summary_.diaFrames;
        writer_.addDiaFrame(frame, group);
    }

    // Intensity 0 marks "no peak", since intensity() never returns less than 10.
    struct Peak {
        uint32_t tof = 0;
        uint32_t intensity = 0;
    };

    const SyntheticRunSettings& settings_;
    TdfWriter& writer_;
    Random random_;
    SyntheticRunSummary summary_;
    // Reused for every frame and reset to the scan count before each one is filled.
    FramePeaks peaks_;
    // Holds TOF indices for one scan at a time while they are sorted and deduplicated.
    std::vector<uint32_t> scratch_;
    // Set by each MS1 frame and read only by the PASEF frames of the same cycle.
    std::vector<Peak> strongest_;
    std::vector<Peak> fragments_;
    // Filled while building a PASEF frame and written once the frame id is known.
    std::vector<Precursor> precursors_;
    std::vector<PasefWindow> windows_;
};

}  // namespace

// Throws std::invalid_argument before writing if the settings cannot make a run. The caller still
// has to call finish on the writer.
SyntheticRunSummary writeSyntheticRun(const SyntheticRunSettings& settings, TdfWriter& writer)
{
    return RunBuilder(settings, writer).build();
}

}  // namespace tdfgen
