/*
 * Converts a timsTOF acquisition directory into an acquisition, reading frame metadata from the
 * SQLite file analysis.tdf and peaks and mobilities through the frame reader. convert() resets the
 * per-acquisition parts of Private, then a Conversion opens both inputs, writes the header and the
 * first scan group, and walks the Frames table in Id order. Each frame, by its MsMsType, becomes
 * one MS scan per mobility scan, one merged MS/MS scan per PASEF precursor, or one MS/MS scan per
 * mobility scan that a diaPASEF window covers. PASEF scans hang below the MS scan that an earlier
 * MS1 frame made from the precursor's mobility scan. Failures are thrown as QString, TimsDataError
 * or Exception, logged once, and turned into a false return.
 */
#include "readers/bruker/tdf_converter.h"

#include "diag/exceptions.h"
#include "diag/log.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "model/enumerations.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "model/spectrum_map.h"
#include "readers/bruker/dia_window.h"
#include "readers/bruker/energy_group_table.h"
#include "readers/bruker/mobility_chunks.h"
#include "readers/bruker/pasef_peak_merger.h"
#include "readers/bruker/tdf_database.h"
#include "readers/bruker/tdf_frame_reader.h"
#include "readers/bruker/tdf_metadata_values.h"
#include "readers/bruker/tims_data_error.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

namespace orvo {

namespace {

// Frame kinds by Frames.MsMsType.
enum MsMsType : int { MS1Frame = 0, MSMSFrame = 2, PasefFrame = 8, DiaPasefFrame = 9 };

// Frames whose scans could not fit the frame buffer are refused before anything is sized by their count.
constexpr uint32_t kMaximumScans = TdfFrameReader::kMaximumFrameBytes / 4;
// Ids checked against this bound fit an int32_t, which the cast of the window group below relies
// on.
constexpr uint32_t kMaximumId = std::numeric_limits<int32_t>::max();

// Pairs every DiaFrameMsMsInfo row with each window of its window group, so a frame gets one row
// per window of its group.
const char* const kDiaWindowQuery =
    "SELECT Frame, DiaFrameMsMsInfo.WindowGroup, ScanNumBegin, ScanNumEnd, IsolationMz, IsolationWidth, "
    "CollisionEnergy from DiaFrameMsMsInfo, DiaFrameMsMsWindows WHERE DiaFrameMsMsInfo.WindowGroup = "
    "DiaFrameMsMsWindows.WindowGroup;";

// One row of PasefFrameMsMsInfo joined with its precursor.
struct PasefPrecursor {
    double largestPeakMz = 0.0;
    double collisionEnergy = 0.0;
    int64_t parentFrame = 0;
    // Scan numbers are kept fractional as read; they become mobility-scan indices only through
    // std::round and scanIndexOf.
    double scanNumber = 0.0;
    double scanNumBegin = 0.0;
    double scanNumEnd = 0.0;
};

// One row of the Frames table as the frame loop reads it.
struct FrameRow {
    int64_t id = 0;
    double seconds = 0.0;
    // Bounded by kMaximumScans, so buffers sized by it stay within the frame buffer.
    uint32_t scanCount = 0;
};

// What every scan of one frame shares.
struct FrameContext {
    int64_t id = 0;
    double minutes = 0.0;
    // Stays None when the Polarity column is neither "+" nor "-".
    int32_t polarity = nolda::Polarity::None;
    uint32_t scanCount = 0;
    // Holds exactly scanCount entries, which convertFrame checks before any scan indexes it.
    std::vector<double> k0;  // per scan
};

int32_t polarityOf(const QVariant& value)
{
    const QString text = value.toString();
    if (text == "+")
        return nolda::Polarity::Positive;
    if (text == "-")
        return nolda::Polarity::Negative;
    return nolda::Polarity::None;
}

// A scan number of the metadata rounded to the nearest scan (halves away from zero); the scan must be
// one of the frame's.
uint32_t scanIndexOf(double scanNumber, uint32_t scanCount)
{
    // For example, with scanCount 3, 2.4 gives index 2 and 2.5 rounds to 3 and throws. NaN fails
    // the negated comparison and throws as well.
    const double rounded = std::round(scanNumber);
    if (!(rounded >= 0.0 && rounded < double(scanCount)))
        throw TimsDataError("Scan number out of range.");
    return uint32_t(rounded);
}

}  // namespace

// What a reader keeps from one conversion to the next.
struct TdfConverter::Private {
    int32_t uvMsRatio = 0;
    // Taken from COUNT(*) and used only as the progress step count.
    int frameCount = 0;
    int extraStepCount = 0;
    // Set per frame, 1 for MS1 frames and 2 otherwise, and read by setCommonFields for every scan
    // of that frame.
    int msLevel = 0;
    // Never reset by convert(), so scan ids continue from one conversion to the next.
    int32_t scanCounter = 0;
    // Set only in MSE mode by convertHeader; it points to group 1 of the current acquisition.
    nolda::ScanGroup* lowEnergyGroup = nullptr;
    EnergyGroupTable energyGroups;
    // Windows per frame id, in the order the query returned them.
    std::map<int64_t, std::vector<DiaWindow>> diaWindows;
    // The MS scans of each MS1 frame, entry k made from mobility scan k: where PASEF precursors find
    // their parent.
    std::unordered_map<int64_t, std::vector<nolda::ScanBase*>> msScansByFrame;
    // diaPASEF scans skipped for want of a window in this conversion.
    uint64_t skippedDiaScans = 0;
    // Reused from frame to frame.
    std::vector<ScanPeak> pool;
    PasefPeakMerger merger;
    nolda::SpectrumMap merged;
};

// One run of convert(): the open inputs and the acquisition being filled.
class TdfConverter::Conversion {
public:
    // Holds references only, so the state and the acquisition must outlive the Conversion;
    // convert() keeps it on its own stack frame.
    Conversion(Private& state, nolda::Acquisition& acquisition, const QString& path)
        : state_(state), acquisition_(acquisition), path_(path)
    {
    }

    void openInputs();
    void convertHeader(int32_t solution, int32_t mode, double acquisitionTime);
    QSqlQuery selectFrames() const;
    // The row of `frames` (Id, Time, NumScans), each value checked.
    FrameRow checkedFrameRow(const QSqlQuery& frames) const;
    void convertFrame(int64_t frameId, double seconds, uint32_t scanCount);
    void closeInputs() { frames_.close(); }
    void reportSkippedDiaScans() const;

private:
    void loadDiaWindows();
    QString metadataPath() const { return path_ + "/analysis.tdf"; }
    void makeMsScans(const FrameContext& frame);
    void makePasefScans(const FrameContext& frame, const std::vector<PasefPrecursor>& precursors);
    void makeDiaScans(const FrameContext& frame);
    std::vector<PasefPrecursor> readPrecursors(int64_t frameId) const;
    void setCommonFields(nolda::ScanBase& scan, const FrameContext& frame) const;
    nolda::ScanGroup& lastScanGroup();
    nolda::ScanBase* parentOf(const PasefPrecursor& precursor, uint32_t scanNumber, int32_t polarity) const;

    Private& state_;
    nolda::Acquisition& acquisition_;
    QString path_;
    int32_t mode_ = 0;
    TdfDatabase database_;
    TdfFrameReader frames_;
};

void TdfConverter::Conversion::openInputs()
{
    const QString tdfPath = path_ + "/analysis.tdf";
    // Thrown as a QString, which convert() logs before returning false.
    if (!database_.open(tdfPath))
        throw QString("Unable to open sqlite file '%1'").arg(tdfPath);
    frames_.open(path_);
}

void TdfConverter::Conversion::convertHeader(int32_t solution, int32_t mode, double acquisitionTime)
{
    // Kept so that each frame can choose between the MSE groups and the single group.
    mode_ = mode;
    acquisition_.setName(path_);
    acquisition_.setSolution(solution);
    acquisition_.setMode(mode);
    acquisition_.setIncubationTime(acquisitionTime);
    acquisition_.setDevice(nolda::Device::BrukerQTof);

    QSqlQuery count = database_.run("SELECT COUNT(*) FROM frames", "Unable to count spectra");
    // With no row the count stays 0, which only affects the progress range.
    state_.frameCount = count.next() ? count.value(0).toInt() : 0;

    // In MSE mode, group 1 holds the MS scans, and MS/MS groups are appended later with ids 2, 3,
    // and so on by EnergyGroupTable. Windows are loaded only here, so outside MSE every diaPASEF
    // scan finds none.
    if (mode == nolda::Mode::MSE) {
        state_.lowEnergyGroup =
            &acquisition_.appendScanGroup(nolda::ScanGroup(1, nolda::ScanGroupType::ChunkImLowEnergyMS, 0.0));
        state_.energyGroups.clear();
        loadDiaWindows();
    } else {
        // Outside MSE, this one group receives every scan of the conversion.
        const int32_t type = mode == nolda::Mode::DDS ? nolda::ScanGroupType::DDS : nolda::ScanGroupType::Unknown;
        acquisition_.appendScanGroup(nolda::ScanGroup(1, type, 0.0));
    }
}

void TdfConverter::Conversion::loadDiaWindows()
{
    std::optional<QSqlQuery> query = database_.tryRun(kDiaWindowQuery);
    if (!query) {
        // Acquisitions without diaPASEF tables still convert, without windows.
        log(kelt::log::ERROR, "Unable to get DiaFrameMsMsWindows Info");
        return;
    }
    const QString file = metadataPath();
    while (query->next()) {
        DiaWindow window;
        // The frame is read first so that the messages for the other columns can name it.
        window.frame = metadataCount(query->value(0), {file, "DiaFrameMsMsInfo.Frame", "a window row"}, kMaximumId);
        const QString row = QStringLiteral("the window of frame %1").arg(window.frame);
        window.windowGroup =
            int32_t(metadataCount(query->value(1), {file, "DiaFrameMsMsInfo.WindowGroup", row}, kMaximumId));
        window.firstScan =
            metadataCount(query->value(2), {file, "DiaFrameMsMsWindows.ScanNumBegin", row}, kMaximumScans);
        window.endScan = metadataCount(query->value(3), {file, "DiaFrameMsMsWindows.ScanNumEnd", row}, kMaximumScans);
        window.isolationMz = metadataMagnitude(query->value(4), {file, "DiaFrameMsMsWindows.IsolationMz", row}, true);
        window.isolationWidth =
            metadataMagnitude(query->value(5), {file, "DiaFrameMsMsWindows.IsolationWidth", row}, false);
        window.collisionEnergy = metadataNumber(query->value(6), {file, "DiaFrameMsMsWindows.CollisionEnergy", row});
        // makeDiaScans takes the first window that covers a scan, so where windows overlap this
        // row order decides.
        state_.diaWindows[window.frame].push_back(window);
    }
}

QSqlQuery TdfConverter::Conversion::selectFrames() const
{
    // Ascending ids mean an MS1 frame with a lower id than a PASEF frame has its scans recorded
    // before that frame looks for parents.
    return database_.run("SELECT Id, Time, NumScans FROM Frames ORDER BY Id", "unable to select spectra data");
}

FrameRow TdfConverter::Conversion::checkedFrameRow(const QSqlQuery& frames) const
{
    FrameRow frame;
    const QString file = metadataPath();
    // Each value is range-checked, and a bad one throws, ending the conversion.
    frame.id = metadataCount(frames.value(0), {file, "Frames.Id", "a frame"}, kMaximumId);
    const QString row = QStringLiteral("frame %1").arg(frame.id);
    frame.seconds = metadataMagnitude(frames.value(1), {file, "Frames.Time", row}, false);
    frame.scanCount = metadataCount(frames.value(2), {file, "Frames.NumScans", row}, kMaximumScans);
    return frame;
}

void TdfConverter::Conversion::convertFrame(int64_t frameId, double seconds, uint32_t scanCount)
{
    // A second query per frame fetches the columns the frame loop does not select.
    QSqlQuery kind =
        database_.run(QString("SELECT Polarity, ScanMode, MsMsType FROM Frames WHERE Id = %1").arg(frameId),
                      "Unable to query for Frames");
    if (!kind.next())
        throw QString("Unable to next query for Frames");
    FrameContext frame;
    frame.id = frameId;
    frame.minutes = seconds / 60.0;
    frame.polarity = polarityOf(kind.value(0));
    frame.scanCount = scanCount;
    // MsMsType must lie within 0 to 255; any other value throws before the frame is used.
    const int msmsType = int(metadataCount(
        kind.value(2), {metadataPath(), "Frames.MsMsType", QStringLiteral("frame %1").arg(frameId)}, 255));
    state_.msLevel = msmsType == MS1Frame ? 1 : 2;
    // This frame type ends the whole conversion rather than being skipped.
    if (msmsType == MSMSFrame)
        throw QString("Unsupported MSMS type: 2");

    std::vector<PasefPrecursor> precursors;
    if (msmsType == PasefFrame)
        precursors = readPrecursors(frameId);

    // Loads scans 0 to scanCount − 1 of this frame; scanSpectrum and appendScanPeaks below read
    // from this loaded frame only.
    frames_.readFrame(frameId, 0, scanCount);
    frame.k0 = frames_.mobilityValues(frameId, scanCount);
    // Every scan indexes k0 by its own number, so a count mismatch aborts.
    if (frame.k0.size() != scanCount)
        throw Abort(QString("Inconsitent scan size: %1 vs %2").arg(frame.k0.size()).arg(scanCount).toStdString());
    checkMobilities(frame.k0, frameId, metadataPath());
    // The mobility slices of the first frame are those of the acquisition's scans.
    if (frameId == 1)
        lastScanGroup().setChunks(mobilityChunks(frame.k0));

    switch (msmsType) {
        case MS1Frame:
            makeMsScans(frame);
            break;
        case PasefFrame:
            makePasefScans(frame, precursors);
            break;
        case DiaPasefFrame:
            makeDiaScans(frame);
            break;
        default:
            break;  // other frame kinds (PRM, ...) give no scans
    }
}

std::vector<PasefPrecursor> TdfConverter::Conversion::readPrecursors(int64_t frameId) const
{
    // No ORDER BY is used, so PASEF scans of a frame take their ids in the order the database
    // returns the rows.
    QSqlQuery query = database_.run(
        QString("SELECT LargestPeakMz, CollisionEnergy, Parent, ScanNumber, ScanNumBegin, ScanNumEnd FROM "
                "PasefFrameMsMsInfo, Precursors WHERE Frame = %1 AND Precursors.Id = PasefFrameMsMsInfo.Precursor")
            .arg(frameId),
        "Unable to query for steps");
    std::vector<PasefPrecursor> precursors;
    const QString file = metadataPath();
    const QString row = QStringLiteral("a precursor of frame %1").arg(frameId);
    while (query.next()) {
        PasefPrecursor precursor;
        precursor.largestPeakMz = metadataMagnitude(query.value(0), {file, "Precursors.LargestPeakMz", row}, true);
        precursor.collisionEnergy = metadataNumber(query.value(1), {file, "PasefFrameMsMsInfo.CollisionEnergy", row});
        precursor.parentFrame = metadataCount(query.value(2), {file, "Precursors.Parent", row}, kMaximumId);
        precursor.scanNumber = metadataNumber(query.value(3), {file, "Precursors.ScanNumber", row});
        precursor.scanNumBegin = metadataNumber(query.value(4), {file, "PasefFrameMsMsInfo.ScanNumBegin", row});
        precursor.scanNumEnd = metadataNumber(query.value(5), {file, "PasefFrameMsMsInfo.ScanNumEnd", row});
        precursors.push_back(precursor);
    }
    return precursors;
}

nolda::ScanGroup& TdfConverter::Conversion::lastScanGroup()
{
    // convertHeader always appends a group, so this only fails before the header. In MSE mode the
    // last group can be an energy group appended since.
    nolda::ScanGroup* group = acquisition_.lastScanGroup();
    if (!group)
        throw Abort("No Scan Group available");
    return *group;
}

void TdfConverter::Conversion::setCommonFields(nolda::ScanBase& scan, const FrameContext& frame) const
{
    // Start time is in minutes, taken from the frame's Time in seconds.
    scan.setStartTime(frame.minutes);
    scan.setMassSpecPos(state_.msLevel);
    scan.setPolarity(frame.polarity);
    scan.setIonization(nolda::Ionization::ESI);
    scan.setAnalyzer(nolda::Analyzer::TOF);
    scan.setScanType(nolda::ScanType::Full);
}

void TdfConverter::Conversion::makeMsScans(const FrameContext& frame)
{
    // The entry is created even for a frame without scans, so a PASEF precursor pointing at it
    // finds an empty list and no parent.
    std::vector<nolda::ScanBase*>& frameScans = state_.msScansByFrame[frame.id];
    if (frame.scanCount == 0)
        return;
    nolda::ScanGroup& group = mode_ == nolda::Mode::MSE ? *state_.lowEnergyGroup : lastScanGroup();
    // One locator per frame turns each scan's chunk lookup into a binary search over the group's
    // chunks instead of a walk.
    const MobilityChunkLocator chunkOf(group.chunks());
    for (uint32_t k = 0; k < frame.scanCount; ++k) {
        auto scan = std::make_unique<nolda::MSScan>();
        scan->setId(++state_.scanCounter);
        frames_.scanSpectrum(k, scan->spectrum());
        setCommonFields(*scan, frame);
        scan->setChunkIndex(chunkOf(frame.k0[k]));
        // The pointer is stored before ownership moves to the group; entry k must stay mobility
        // scan k, because parentOf indexes it by scan number.
        frameScans.push_back(scan.get());
        group.addScan(std::move(scan));
    }
}

nolda::ScanBase* TdfConverter::Conversion::parentOf(const PasefPrecursor& precursor, uint32_t scanNumber,
                                                    int32_t polarity) const
{
    // The MS scan made from the precursor's own mobility scan of the parent frame. Matching by chunk
    // index instead would miss it: chunk k + 1 holds scan k, and frames with a mobility calibration of
    // their own have their scans in other chunks altogether.
    const auto found = state_.msScansByFrame.find(precursor.parentFrame);
    // There is no parent when the parent frame was never converted as MS1 (another type, a later
    // id, or absent) or has fewer scans than the index.
    if (found == state_.msScansByFrame.end() || scanNumber >= found->second.size())
        return nullptr;
    nolda::ScanBase* scan = found->second[scanNumber];
    // A parent of the other polarity is refused, and the scan then stays an orphan in its group.
    return scan->polarity() == polarity ? scan : nullptr;
}

void TdfConverter::Conversion::makePasefScans(const FrameContext& frame, const std::vector<PasefPrecursor>& precursors)
{
    for (const PasefPrecursor& precursor : precursors) {
        auto scan = std::make_unique<nolda::MSMSScan>();
        scan->setId(++state_.scanCounter);
        const double begin = std::round(precursor.scanNumBegin);
        const double end = std::round(precursor.scanNumEnd);
        // The precursor's own scan must exist: its mobility names the scan's chunk.
        const uint32_t apex = scanIndexOf(precursor.scanNumber, frame.scanCount);
        // Bounds that round to the same scan take that scan's spectrum unmerged; for example, 10.4
        // and 10.2 both give scan 10.
        if (begin == end) {
            frames_.scanSpectrum(scanIndexOf(begin, frame.scanCount), scan->spectrum());
        } else {
            // ScanNumEnd is exclusive: the precursor was isolated in scans begin … end − 1.
            state_.pool.clear();
            // For example, begin 100 and end 103 pool scans 100, 101 and 102. With end below begin
            // nothing is pooled, and the merge yields an empty spectrum.
            for (double s = begin; s < end; ++s)
                frames_.appendScanPeaks(scanIndexOf(s, frame.scanCount), state_.pool);
            state_.merger.merge(state_.pool, state_.merged);
            scan->setSpectrum(state_.merged);
        }

        // In MSE mode every PASEF scan goes to the CID group at energy 0.0, whatever its own
        // collision energy.
        nolda::ScanGroup& group = mode_ == nolda::Mode::MSE
                                      ? state_.energyGroups.groupFor(acquisition_, nolda::Activation::CID, 0.0)
                                      : lastScanGroup();
        setCommonFields(*scan, frame);
        scan->setActivation(nolda::Activation::CID);
        // An energy group created here has no chunks yet, so chunkIndexOf answers 0 for it unless
        // a diaPASEF frame has already set them.
        scan->setChunkIndex(chunkIndexOf(group.chunks(), frame.k0[apex]));
        // Only the largest peak's m/z is recorded, with isolation width 0.
        scan->setPrecursor(precursor.largestPeakMz, 0.0);
        scan->setCollisionEnergy(precursor.collisionEnergy);
        // The scan is set up completely first; with a parent, ownership passes to the parent
        // through release(), and the scan is not added to any group.
        if (nolda::ScanBase* parent = parentOf(precursor, apex, frame.polarity)) {
            scan->setParent(parent);
            parent->addChild(scan.release());
        } else {
            group.addScan(std::move(scan));
        }
    }
}

void TdfConverter::Conversion::makeDiaScans(const FrameContext& frame)
{
    // Frames without windows iterate over this empty list, so each of their scans is skipped.
    static const std::vector<DiaWindow> noWindows;
    const auto found = state_.diaWindows.find(frame.id);
    const std::vector<DiaWindow>& windows = found == state_.diaWindows.end() ? noWindows : found->second;
    // Built at most once per frame, and only when a group still lacks chunks.
    std::vector<nolda::ScanGroupChunk> chunks;
    for (uint32_t k = 0; k < frame.scanCount; ++k) {
        auto scan = std::make_unique<nolda::MSMSScan>();
        scan->setId(++state_.scanCounter);
        // The id is taken and the spectrum read before the window check, so skipped scans leave
        // gaps in the ids.
        frames_.scanSpectrum(k, scan->spectrum());
        const DiaWindow* window = nullptr;
        for (const DiaWindow& candidate : windows) {
            if (candidate.covers(k)) {
                window = &candidate;
                break;
            }
        }
        // A window whose frame is 0 counts as no window. The warning is logged once per skipped
        // scan.
        if (!window || window->frame == 0) {
            log(kelt::log::WARNING, QString("Unable to get Frame Window for frame: %1, skip it").arg(frame.id));
            ++state_.skippedDiaScans;
            continue;
        }
        // In MSE mode scans are grouped by their window's collision energy; energies within 0.01
        // share a group.
        nolda::ScanGroup& group =
            mode_ == nolda::Mode::MSE
                ? state_.energyGroups.groupFor(acquisition_, nolda::Activation::CID, window->collisionEnergy)
                : lastScanGroup();
        // A group keeps the chunks of the first frame that adds a scan to it; later frames do not
        // change them.
        if (group.chunks().empty()) {
            if (chunks.empty())
                chunks = mobilityChunks(frame.k0);
            group.setChunks(chunks);
        }
        setCommonFields(*scan, frame);
        scan->setActivation(nolda::Activation::CID);
        scan->setChunkIndex(chunkIndexOf(group.chunks(), frame.k0[k]));
        // The precursor is the window's centre with its full isolation width.
        scan->setPrecursor(window->isolationMz, window->isolationWidth);
        scan->setCollisionEnergy(window->collisionEnergy);
        scan->setMsmsGroup(window->windowGroup);
        group.addScan(std::move(scan));
    }
}

void TdfConverter::Conversion::reportSkippedDiaScans() const
{
    // Outside MSE mode no window is read, so every diaPASEF scan was warned about one by one; say once
    // what they add up to and how to keep them.
    if (mode_ == nolda::Mode::MSE || state_.skippedDiaScans == 0)
        return;
    log(kelt::log::WARNING, QString("%1 diaPASEF scans were skipped: their isolation windows are read in MSE mode "
                                    "only; convert with -m MSE to keep them")
                                .arg(state_.skippedDiaScans));
}

// Private is created once, so the counters and buffers it holds outlive each conversion.
TdfConverter::TdfConverter(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

TdfConverter::~TdfConverter() = default;

void TdfConverter::setUvMsRatio(int32_t ratio)
{
    d_->uvMsRatio = ratio;
}

int32_t TdfConverter::uvMsRatio() const
{
    return d_->uvMsRatio;
}

bool TdfConverter::convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution,
                           int32_t mode, double acquisitionTime)
{
    acquisition.clearHeaderAndScanGroups();
    // The scans, groups and windows of an earlier acquisition are not this one's; only the id counter
    // runs on. (diaPASEF frames look their windows up in every mode, so stale ones would be used even
    // where none are loaded.)
    d_->msScansByFrame.clear();
    d_->lowEnergyGroup = nullptr;
    d_->energyGroups.clear();
    d_->diaWindows.clear();
    d_->skippedDiaScans = 0;
    // Built after the state is reset; it lives only for this call, and every exit below closes its
    // frame reader.
    Conversion conversion(*d_, acquisition, path);
    try {
        conversion.openInputs();
        try {
            // A header failure is logged with its own text, then rethrown as a general message
            // that the outer handler logs again, giving two error lines.
            conversion.convertHeader(solution, mode, acquisitionTime);
        } catch (const QString& message) {
            log(kelt::log::ERROR, message);
            throw QString("Unable to convert header");
        }
        emit convertStarted("converting: " + path,
                            unsigned(d_->frameCount) + (convertUV ? unsigned(d_->extraStepCount) : 0u));
        QSqlQuery frames = conversion.selectFrames();
        unsigned int position = 0;
        while (frames.next()) {
            const FrameRow frame = conversion.checkedFrameRow(frames);
            conversion.convertFrame(frame.id, frame.seconds, frame.scanCount);
            // position counts converted frames. An abort only stops the progress signals; frames
            // keep being converted here.
            ++position;
            if (!Progress::isAborted())
                emit convertAdvanced(position);
        }
        // Logged after all frames, so a run of skipped scans produces one summary warning at the
        // end.
        conversion.reportSkippedDiaScans();
        emit convertFinished();
        conversion.closeInputs();
        return true;
    } catch (const QString& message) {
        // Each handler closes the frame reader before logging, so a failure leaves no frame
        // storage open.
        conversion.closeInputs();
        log(kelt::log::ERROR, message);
    } catch (const TimsDataError& e) {
        conversion.closeInputs();
        log(kelt::log::ERROR, e.what());
    } catch (const Exception& e) {
        conversion.closeInputs();
        log(kelt::log::ERROR, e.what());
    }
    // Reached only through a handler; scans and groups made before the failure stay in the
    // acquisition.
    return false;
}

}  // namespace orvo
