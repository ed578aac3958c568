/*
 * Drives one conversion of a Thermo raw file through the access library. convert() resets the
 * shared Private state, opens a Conversion and writes the header and first scan group. It then
 * reads every MS scan in library order, adds the window chunks, and optionally reads UV scans and
 * one analog radio trace. Each MS scan goes through buildPeaks, which fills the reused peak map,
 * then through groupFor. It is then joined into the previous segment, added as an MS scan, or
 * added as an MS/MS scan under a parent found in createdScans. Private outlives each Conversion,
 * so options persist between runs, while forgetConversion clears the scan state.
 */
#include "readers/thermo/xcalibur_raw_converter.h"

#include "diag/exceptions.h"
#include "diag/log.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "model/created_scans.h"
#include "model/energy_group_index.h"
#include "model/enumerations.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "model/spectrum_map.h"
#include "platform/vemo/thermo_interface.h"
#include "platform/vemo/vemo_codes.h"
#include "platform/vemo/vemo_exceptions.h"
#include "processing/centroiding.h"
#include "readers/thermo/thermo_codes.h"
#include "readers/thermo/window_chunks.h"

#include <cmath>

namespace orvo {

namespace {

// Centroiding of profile scans the library hands out as they are.
constexpr bool kSmoothedHeight = true;
// These three centroiding settings are handed unchanged to centroid() in buildPeaks.
constexpr bool kInterpolatedBounds = false;
constexpr double kCentroidLevelPercent = 20.0;

// A scan continues the previous segment when its window starts where that one's ends.
constexpr double kSegmentTolerance = 0.0001;
// Analog channels that can carry the radio trace: 0 .. kHighestRadioTrace.
constexpr int32_t kHighestRadioTrace = 3;

// Runs `work`; a failure of the library or a failure described by a text is logged as an error and
// gives false. Abort and the model's exceptions pass through.
template <typename Work>
bool loggingFailures(Work&& work)
{
    try {
        // Exceptions of any other type, Abort included, leave this function unlogged and reach the
        // caller of convert() or inquire().
        work();
        return true;
    } catch (const vemo::Exception& e) {
        // The library's message is decoded from the local 8-bit encoding before it is logged.
        log(kelt::log::ERROR, "vemo exception: " + QString::fromLocal8Bit(e.what()));
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
    }
    return false;
}

}  // namespace

// What the reader keeps: its options, and the state of the conversion under way.
struct XCaliburRawConverter::Private {
    QString polarityFilter;
    bool profile = false;
    // Copied into the interface only when a file is opened for conversion, not for an inquiry.
    int32_t uvMsRatio = 0;

    // MS level of the scan being converted, set in convertMSScan before groupFor, fillScan and
    // addMSMSScan read it from here.
    int msLevel = 0;
    // Every MS and MS/MS scan created so far, in creation order; both segment joining and the
    // parent search look here. The scans themselves are owned by their group or their parent.
    nolda::CreatedScans createdScans;
    // Set by convertHeader in MSE mode only; groupFor returns it for every MS scan in that mode.
    nolda::ScanGroup* lowEnergyGroup = nullptr;
    // Maps an (activation, collision energy) pair to the MSE group made for it, so scans sharing
    // the pair share a group.
    nolda::EnergyGroupIndex energyGroups;
    WindowChunks windowChunks;
    // Reused from scan to scan.
    nolda::Spectrum profilePoints;
    // Holds the current scan's peaks from buildPeaks until fillScan or joinsPreviousSegment hands
    // them to a scan.
    nolda::SpectrumMap peaks;

    // A conversion starts from nothing: scans of an earlier acquisition are gone with it.
    void forgetConversion()
    {
        msLevel = 0;
        // Left over, these would let a new file's scans join, or hang under, scans of the previous
        // acquisition, which convert() has already cleared.
        createdScans.clear();
        lowEnergyGroup = nullptr;
        energyGroups.clear();
        windowChunks.clear();
    }
};

// One run of convert() or inquire(): the open file and the acquisition being filled.
class XCaliburRawConverter::Conversion {
public:
    // Keeps a reference to Private, so the converter must outlive the Conversion; nothing is
    // opened until open() is called.
    Conversion(Private& state, const QString& path) : state_(state), path_(path) {}

    // Opens the file through the library, with its set-up calls in their order; an inquiry needs neither
    // the centroiding switch nor the UV/MS ratio.
    void open(bool forConversion);
    int msScanCount() const { return interface_.getMSScanCount(); }
    int uvScanCount() const { return interface_.getUVScanCount(); }
    int instrumentModel() const { return interface_.getInstrumentModel(); }

    void convertHeader(nolda::Acquisition& acquisition, int32_t solution, int32_t mode, double acquisitionTime);
    void startMSScans() { interface_.setMSController(); }
    void convertMSScan(int number);
    void startUVScans();
    void convertUVScan(int number);
    void convertRadioTrace(int32_t number);

private:
    bool keepsPolarity(int32_t polarity) const;
    void buildPeaks(vemo::Scan& scan);
    nolda::ScanGroup* groupFor(const vemo::Scan& scan, int32_t activation);
    bool joinsPreviousSegment(const vemo::Scan& scan, int32_t polarity);
    void fillScan(nolda::ScanBase& scan, int number, const vemo::Scan& source, int32_t polarity) const;
    void addMSScan(int number, const vemo::Scan& source, int32_t polarity, nolda::ScanGroup& group);
    void addMSMSScan(int number, const vemo::Scan& source, int32_t polarity, nolda::ScanGroup& group);

    Private& state_;
    QString path_;
    // Set by convertHeader; the scan methods reach groups through it, so convertHeader must run
    // before any scan is converted.
    nolda::Acquisition* acquisition_ = nullptr;
    // Acquisition mode copied in convertHeader; groupFor uses it to choose the grouping.
    int32_t mode_ = 0;
    vemo::ThermoInterface interface_;
    // Set by startUVScans, and only when the file reports UV scans.
    nolda::UVScanGroup* uvGroup_ = nullptr;
};

void XCaliburRawConverter::Conversion::open(bool forConversion)
{
    interface_.setVerbose(true);
    if (forConversion) {
        // Centroiding is requested from the library unless profile data is to be kept.
        interface_.setCentroiding(!state_.profile);
        interface_.uvMsRatio = state_.uvMsRatio;
    }
    // The options above are set before initialisation, and the file is given only after it.
    interface_.initInterface();
    // The library throws when the file cannot be used; its answer adds nothing.
    interface_.setInputFile(path_);
}

void XCaliburRawConverter::Conversion::convertHeader(nolda::Acquisition& acquisition, int32_t solution, int32_t mode,
                                                     double acquisitionTime)
{
    // Kept so that the scan methods can later reach the groups created here.
    acquisition_ = &acquisition;
    mode_ = mode;
    acquisition.setName(path_);
    acquisition.setSolution(solution);
    acquisition.setDevice(deviceOfInstrumentModel(interface_.getInstrumentModel()));
    acquisition.setMode(mode);
    acquisition.setIncubationTime(acquisitionTime);
    // MSE mode starts with only the low-energy group, id 1, and groupFor appends high-energy
    // groups with increasing ids. Every other mode has a single group, id 1, that receives every
    // scan.
    if (mode == nolda::Mode::MSE) {
        state_.lowEnergyGroup =
            &acquisition.appendScanGroup(nolda::ScanGroup(1, nolda::ScanGroupType::LowEnergyMS, 0.0));
    } else {
        const int32_t type = mode == nolda::Mode::DDS ? nolda::ScanGroupType::DDS : nolda::ScanGroupType::Unknown;
        acquisition.appendScanGroup(nolda::ScanGroup(1, type, 0.0));
    }
}

bool XCaliburRawConverter::Conversion::keepsPolarity(int32_t polarity) const
{
    // The comparison is exact and case-sensitive, so a filter of "POS" keeps every scan.
    if (state_.polarityFilter == QLatin1String("neg"))
        return polarity == nolda::Polarity::Negative;
    if (state_.polarityFilter == QLatin1String("pos"))
        return polarity == nolda::Polarity::Positive;
    return true;
}

void XCaliburRawConverter::Conversion::convertMSScan(int number)
{
    // The unique_ptr takes ownership of the scan the library returns and frees it on every exit,
    // throws included.
    std::unique_ptr<vemo::Scan> scan(interface_.getNextMSScan());
    if (!scan)
        throw Abort("empty scan object");
    // Stored in the shared state before the checks because groupFor, fillScan and addMSMSScan read
    // it from there.
    state_.msLevel = scan->getMSLevel();
    // Levels below 1 are no MS level at all: a negative one would match neither kind of scan.
    if (state_.msLevel < 1)
        throw Abort(QString("Unvalid MS Level %1").arg(state_.msLevel).toStdString());
    const int32_t polarity = polarityOfCode(scan->getPolarity());
    // A filtered scan returns before its peaks are built and creates nothing, so its number stays
    // unused.
    if (!keepsPolarity(polarity))
        return;
    // Peaks are built before grouping because joinsPreviousSegment and fillScan both consume
    // state_.peaks.
    buildPeaks(*scan);
    nolda::ScanGroup* group = groupFor(*scan, activationOfCode(scan->getActivation()));
    // A null group ends the whole conversion, not just this scan.
    if (!group)
        throw Abort("No Scan Group available");
    // Only level-1 scans can merge; every higher level becomes an MS/MS scan.
    if (state_.msLevel == 1) {
        if (!joinsPreviousSegment(*scan, polarity))
            addMSScan(number, *scan, polarity, *group);
    } else {
        addMSMSScan(number, *scan, polarity, *group);
    }
}

// The scan's points as peaks: centroids as they are, profile points kept (summed at equal m/z) with the
// profile flag, otherwise centroided.
void XCaliburRawConverter::Conversion::buildPeaks(vemo::Scan& scan)
{
    nolda::SpectrumMap& peaks = state_.peaks;
    // The map is shared between scans, so the previous scan's peaks must be cleared first.
    peaks.clear();
    const int count = scan.getNumDataPoints();
    double* mz = nullptr;
    double* intensity = nullptr;
    // Both arrays come from the scan held by the caller and are read with the same point count.
    scan.getMZArray(&mz);
    scan.getIntensityArray(&intensity);
    if (scan.getDataKind() == vemo::DataKind::Centroid) {
        for (int k = 0; k < count; ++k)
            peaks.set(mz[k], float(intensity[k]), false);
    } else if (state_.profile) {
        for (int k = 0; k < count; ++k)
            peaks.add(mz[k], float(intensity[k]), false);
    } else {
        // A profile scan when profile data is not wanted is copied into the reused spectrum and
        // centroided into the peak map.
        nolda::Spectrum& profile = state_.profilePoints;
        profile.clear();
        profile.reserve(std::size_t(count));
        for (int k = 0; k < count; ++k)
            profile.append(mz[k], float(intensity[k]));
        centroid(profile, peaks, kSmoothedHeight, kInterpolatedBounds, kCentroidLevelPercent);
    }
}

// Outside MSE mode every scan goes to the last group; in MSE mode MS scans go to the low-energy group
// and MS/MS scans to the group of their activation and energy, made when first needed.
nolda::ScanGroup* XCaliburRawConverter::Conversion::groupFor(const vemo::Scan& scan, int32_t activation)
{
    if (mode_ != nolda::Mode::MSE)
        return acquisition_->lastScanGroup();
    if (state_.msLevel == 1)
        return state_.lowEnergyGroup;
    // Two MS/MS scans with the same activation and collision energy land in the same group.
    const double energy = scan.getCollisionEnergy();
    if (nolda::ScanGroup* group = state_.energyGroups.find(activation, energy))
        return group;
    // The new group's id follows the last group's: with the low-energy group 1 and a group 2
    // already present, the next new pair gets group 3.
    const nolda::ScanGroup* last = acquisition_->lastScanGroup();
    if (!last)
        return nullptr;
    // The group's type is fixed by the first scan of its pair: a wide-window scan makes a
    // ChunkMzMS group, any other scan a HighEnergyMS group.
    const int32_t type = scan.isWindowChunk() ? nolda::ScanGroupType::ChunkMzMS : nolda::ScanGroupType::HighEnergyMS;
    nolda::ScanGroup& group = acquisition_->appendScanGroup(nolda::ScanGroup(last->id() + 1, type, energy));
    // Registered before returning, so the next scan with the same pair finds this group instead of
    // making another.
    state_.energyGroups.add(activation, energy, &group);
    return &group;
}

// An MS scan whose window starts where the newest MS scan of its polarity ends is the next segment of
// that scan: its points join that scan's (summed at equal m/z) and the window grows to cover both.
bool XCaliburRawConverter::Conversion::joinsPreviousSegment(const vemo::Scan& scan, int32_t polarity)
{
    nolda::ScanBase* previous = state_.createdScans.latestMSScan(polarity);
    // A previous high end of 0 or less never matches. Example: a previous range 100–400 and a new
    // scan starting at 400.00005 are joined, because the gap 0.00005 is under the tolerance, and
    // the result spans 100 to the new scan's high end.
    if (!previous ||
        !(previous->mzRangeHigh() > 0.0 && std::fabs(previous->mzRangeHigh() - scan.getLowMass()) < kSegmentTolerance))
        return false;
    // The previous scan's points are added into the new scan's peaks, summing at equal m/z, and
    // the merged map then replaces the previous spectrum.
    for (const nolda::SpectrumPoint& point : previous->spectrum())
        state_.peaks.add(point.mz, point.signal, point.saturated);
    previous->setSpectrum(state_.peaks);
    // Only the high end moves; the low end, the id and the start time stay those of the first
    // segment.
    previous->setMzRangeHigh(scan.getHighMass());
    return true;
}

void XCaliburRawConverter::Conversion::fillScan(nolda::ScanBase& scan, int number, const vemo::Scan& source,
                                                int32_t polarity) const
{
    scan.setId(number);
    scan.setStartTime(source.getRetentionTime() / 60.0);
    scan.setMassSpecPos(state_.msLevel);
    // Takes its spectrum from state_.peaks, so buildPeaks must already have run for this scan.
    scan.setSpectrum(state_.peaks);
    scan.setPolarity(polarity);
    scan.setIonization(ionizationOfCode(source.getIonization()));
    scan.setAnalyzer(analyzerOfCode(source.getAnalyzer()));
    scan.setScanType(scanTypeOfCode(source.getScanType()));
    scan.setMzRangeLow(source.getLowMass());
    scan.setMzRangeHigh(source.getHighMass());
}

void XCaliburRawConverter::Conversion::addMSScan(int number, const vemo::Scan& source, int32_t polarity,
                                                 nolda::ScanGroup& group)
{
    auto scan = std::make_unique<nolda::MSScan>();
    fillScan(*scan, number, source, polarity);
    // Only 0 or −1 is ever stored here; the scan's collision energy is not used for MS scans.
    scan->setInSourceCE(source.isInSource() ? 0.0 : -1.0);
    // Recorded before the move: the pointer stays valid because the group then owns the same
    // object.
    state_.createdScans.add(scan.get());
    group.addScan(std::move(scan));
}

void XCaliburRawConverter::Conversion::addMSMSScan(int number, const vemo::Scan& source, int32_t polarity,
                                                   nolda::ScanGroup& group)
{
    nolda::ScanBase* parent = nullptr;
    // Without a precursor list no parent is searched for, and the scan stays in its group with no
    // warning.
    if (source.hasPrecursorList()) {
        parent = state_.createdScans.findParent(state_.msLevel, polarity, source.getPrecursorMasses(),
                                                source.getCollisionEnergies());
        if (!parent)
            log(kelt::log::WARNING, QString("No parent scan available for scan: %1").arg(number));
    }
    auto scan = std::make_unique<nolda::MSMSScan>();
    fillScan(*scan, number, source, polarity);
    // The second precursor value is 0.0 for every scan.
    scan->setPrecursor(source.getPrecursorMass(), 0.0);
    scan->setCollisionEnergy(source.getCollisionEnergy());
    scan->setActivation(activationOfCode(source.getActivation()));
    if (source.isWindowChunk()) {
        const auto window =
            isolationWindow(source.getPrecursorMasses(), source.getIsolationOffset(), source.getPrecursorMass());
        // Indices are counted per group, so each MSE group numbers its own windows from 1.
        scan->setChunkIndex(state_.windowChunks.chunkIndexOf(&group, window));
    }
    // Recorded before it is attached, so a later scan can pick this one as its parent.
    state_.createdScans.add(scan.get());
    if (parent) {
        scan->setParent(parent);
        // release() hands ownership to the parent, and the scan is not added to the group, so each
        // MS/MS scan has one owner.
        parent->addChild(scan.release());
    } else {
        group.addScan(std::move(scan));
    }
}

void XCaliburRawConverter::Conversion::startUVScans()
{
    interface_.setUVController();
    // The UV group is appended only when the library reports UV scans, so a file without them gets
    // no empty UV group.
    if (interface_.getUVScanCount() > 0)
        uvGroup_ = &acquisition_->appendUVScanGroup(nolda::UVScanGroup(1));
    else
        log(kelt::log::INFO, "No UV scans in the Thermo raw file: no UV data converted");
}

void XCaliburRawConverter::Conversion::convertUVScan(int number)
{
    std::unique_ptr<vemo::UVScan> source(interface_.getNextUVScan());
    if (!source)
        throw Abort("empty UV scan object");
    const vemo::UVSpectrum& spectrum = source->getSpectrum();
    // An empty spectrum drops the scan, and its number stays unused.
    if (spectrum.isEmpty())
        return;
    // The time is divided by 60, as MS retention times are in fillScan.
    nolda::UVScan scan(uint32_t(number), source->getTime() / 60.0);
    scan.points().reserve(std::size_t(spectrum.size()));
    for (const vemo::UVSpectrum::Point& point : spectrum)
        scan.addPoint(float(point.first), float(point.second));
    uvGroup_->addScan(std::move(scan));
}

void XCaliburRawConverter::Conversion::convertRadioTrace(int32_t number)
{
    // Channels 0 to 3 are read, and a higher number only warns; convert() calls this only for a
    // number of 0 or more.
    if (number > kHighestRadioTrace) {
        log(kelt::log::WARNING,
            QString("radio trace number too high: %1, max is: %2").arg(number).arg(kHighestRadioTrace));
        return;
    }
    interface_.setAnalogController();
    QVector<double> times;
    QVector<double> intensities;
    interface_.getChromatogram(number, times, intensities);
    // Lists of different lengths drop the trace rather than pair points wrongly.
    if (times.size() != intensities.size()) {
        log(kelt::log::WARNING, QString("time size: %1 vs intensity: %2").arg(times.size()).arg(intensities.size()));
        return;
    }
    if (times.isEmpty()) {
        log(kelt::log::WARNING, QString("Empty chromatogram for radio trace: %1").arg(number));
        return;
    }
    nolda::Trace trace;
    for (int k = 0; k < times.size(); ++k)
        trace.addPoint(times[k], float(intensities[k]));
    // The trace acquisition is named after its channel, for example "EMBEDDED 2" for channel 2.
    nolda::TraceAcquisition radio(QString("EMBEDDED %1").arg(number));
    radio.appendTrace(trace);
    acquisition_->setRadio(radio);
}

// ---- XCaliburRawConverter ----

XCaliburRawConverter::XCaliburRawConverter(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

XCaliburRawConverter::~XCaliburRawConverter() = default;

void XCaliburRawConverter::setPolarityFilter(const QString& polarity)
{
    d_->polarityFilter = polarity;
}

void XCaliburRawConverter::setProfile(bool profile)
{
    d_->profile = profile;
}

void XCaliburRawConverter::setUvMsRatio(int32_t ratio)
{
    d_->uvMsRatio = ratio;
}

bool XCaliburRawConverter::convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV,
                                   int32_t solution, int32_t mode, double acquisitionTime, int32_t radioTrace)
{
    // Reset before the try block, so even a failed conversion leaves nothing from an earlier file
    // in the acquisition.
    acquisition.clearHeaderAndScanGroups();
    d_->forgetConversion();
    return loggingFailures([&] {
        Conversion conversion(*d_, path);
        conversion.open(true);
        const int msCount = conversion.msScanCount();
        const int uvCount = convertUV ? conversion.uvScanCount() : 0;
        // Example: 1200 MS scans and 300 converted UV scans give 1500 steps, and the last UV scan
        // reports position 1500.
        emit convertStarted("converting: " + path, unsigned(msCount) + unsigned(uvCount));
        conversion.convertHeader(acquisition, solution, mode, acquisitionTime);

        conversion.startMSScans();
        // Scan numbers run from 1 to the count in the order getNextMSScan returns scans, and they
        // become the scan ids.
        for (int i = 1; i <= msCount; ++i) {
            conversion.convertMSScan(i);
            // An abort only stops the progress signals; the loop still reads every scan.
            if (!Progress::isAborted())
                emit convertAdvanced(unsigned(i));
        }
        // Runs after the last MS scan, so every group's chunk list is complete; UV scans add no
        // chunks.
        d_->windowChunks.appendTo(acquisition);
        if (convertUV) {
            conversion.startUVScans();
            for (int i = 1; i <= uvCount; ++i) {
                conversion.convertUVScan(i);
                if (!Progress::isAborted())
                    emit convertAdvanced(unsigned(msCount + i));
            }
        }
        if (radioTrace >= 0)
            conversion.convertRadioTrace(radioTrace);
        // Reached only when nothing threw, so a failed conversion emits no convertFinished.
        emit convertFinished();
    });
}

bool XCaliburRawConverter::inquire(const QString& path, int32_t& device)
{
    return loggingFailures([&] {
        Conversion conversion(*d_, path);
        // Opened without the conversion set-up; only the instrument model is read, and no scans.
        conversion.open(false);
        device = deviceOfInstrumentModel(conversion.instrumentModel());
    });
}

}  // namespace orvo
