// One raw directory of a Waters raw conversion: the steps before reading, the index, and the reading
// of every kept scan into the shared acquisition.
//
// Scan groups are filtered by intensity when the reading leaves them (and the last one at the end of
// the directory). With one directory this is exactly "filter the previous group when a function opens
// a new one"; with several, the scans a later directory adds to an existing group are filtered too.
#include "diag/exceptions.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "processing/centroiding.h"
#include "readers/waters/dda_time_grid.h"
#include "readers/waters/function_indexing.h"
#include "readers/waters/masslynx_function_types.h"
#include "readers/waters/masslynx_raw_info.h"
#include "readers/waters/masslynx_raw_scan_reader.h"
#include "readers/waters/waters_lock_mass_step.h"
#include "readers/waters/waters_mrm_step.h"
#include "readers/waters/waters_sdk_converter_private.h"

#include <QFile>
#include <algorithm>

namespace orvo {

namespace {

// How far from the set mass an MS scan's point may lie to be taken as the MS/MS scan's precursor.
constexpr double kPrecursorTolerance = 0.4;

// Only DDS and MRM runs give a known type to the group created before reading; every other mode
// starts it as Unknown.
int32_t firstGroupType(int32_t mode)
{
    switch (mode) {
        case nolda::Mode::DDS:
            return nolda::ScanGroupType::DDS;
        case nolda::Mode::MRM:
            return nolda::ScanGroupType::MrmMS;
        default:
            return nolda::ScanGroupType::Unknown;
    }
}

// Adds a point keeping the spectrum ordered by m/z.
void insertPoint(nolda::Spectrum& spectrum, double mz, float signal)
{
    nolda::Spectrum::Points& points = spectrum.mutablePoints();
    // upper_bound places the new point after any point with equal m/z, keeping the points sorted.
    // For example, 500 inserted into 400, 500, 600 lands between 500 and 600.
    const auto at = std::upper_bound(points.begin(), points.end(), mz,
                                     [](double value, const nolda::SpectrumPoint& point) { return value < point.mz; });
    points.insert(at, nolda::SpectrumPoint{mz, signal, false});
}

}  // namespace

WatersSDKConverter::Directory::Directory(WatersSDKConverter& owner, const Request& request,
                                         nolda::Acquisition& acquisition, const QString& path)
    : owner_(owner),
      d_(*owner.d_),
      settings_(owner.settings()),
      request_(request),
      acquisition_(acquisition),
      path_(path),
      nativePath_(QFile::encodeName(path).toStdString())
{
}

WatersSDKConverter::Directory::~Directory() = default;

// The order of steps matters. countScans fills functionTypes_, which the indexing uses. The single
// group must exist before grid scans and MRM reading take lastScanGroup. Grid scans must be
// registered by time before MS/MS scans look for parents.
void WatersSDKConverter::Directory::convert(bool firstDirectory, const DdaTimeGrid* grid)
{
    openAndCorrect();
    // The step count is twice the counted scans: one step per scan indexed and one per scan
    // visited when reading.
    emit owner_.convertStarted("converting: " + path_, 2 * countScans());
    setHeader(firstDirectory);
    // Outside MSe, one scan group holds everything. It is created only when no earlier directory
    // made one, so later directories add to it.
    if (request_.mode != nolda::Mode::MSE && !acquisition_.lastScanGroup())
        acquisition_.appendScanGroup(nolda::ScanGroup(1, firstGroupType(request_.mode), 0.0));
    if (grid)
        makeGridScans(*grid);
    const auto step = [this] { this->step(); };
    if (request_.readUV) {
        indexUVFunctions(*info_, functionTypes_, uvIndex_, step);
        readUVScans(*scanReader_, uvIndex_, acquisition_, d_.uvFunctionGroups, step);
    }
    // MRM reads chromatograms instead of indexing the MS functions, so msIndex_ stays empty and
    // readScans adds no MS scans.
    if (request_.mode == nolda::Mode::MRM)
        readMrmChromatograms(nativePath_, acquisition_, *acquisition_.lastScanGroup(), settings_.reduction,
                             d_.nextMrmScanId);
    else
        indexMassSpectrumFunctions(*info_, functionTypes_, settings_.reduction, msIndex_, step);
    readScans();
    emit owner_.convertFinished();
}

void WatersSDKConverter::Directory::openAndCorrect()
{
    readRadioChannels(nativePath_, acquisition_, settings_.analogChannel);
    scanReader_ = std::make_unique<MassLynxRawScanReader>(nativePath_);
    info_ = std::make_unique<MassLynxRawInfo>(nativePath_);
    applyLockMassCorrection(*info_, settings_.lockMass, settings_.lockMassTolerance);
}

unsigned int WatersSDKConverter::Directory::countScans()
{
    // Function types are stored in function order, at index f, for the indexing steps. Only TOF MS
    // and TOFD functions, plus DAD functions when UV is read, add to the progress total and to the
    // denominator of the discarded fraction.
    const int functionCount = info_->getFunctionCount();
    for (int f = 0; f < functionCount; ++f) {
        const std::string type = info_->getFunctionTypeString(info_->getFunctionType(f));
        functionTypes_.push_back(type);
        const bool counted = type == FunctionTypeText::TofMs || type == FunctionTypeText::Tofd ||
                             (request_.readUV && type == FunctionTypeText::Dad);
        if (counted)
            countedScans_ += info_->getScanCount(f);
    }
    return unsigned(countedScans_);
}

void WatersSDKConverter::Directory::setHeader(bool firstDirectory)
{
    // A later directory's path is appended after "|": "a.raw" followed by "b.raw" gives
    // "a.raw|b.raw".
    acquisition_.setName(firstDirectory ? path_ : acquisition_.name() + "|" + path_);
    acquisition_.setSolution(request_.solution);
    acquisition_.setDevice(request_.device);
    acquisition_.setMode(request_.mode);
    acquisition_.setIncubationTime(request_.acquisitionTime);
}

void WatersSDKConverter::Directory::makeGridScans(const DdaTimeGrid& grid)
{
    nolda::ScanGroup& group = *acquisition_.lastScanGroup();
    for (double time : grid.times()) {
        auto scan = std::make_unique<nolda::MSScan>();
        scan->setId(d_.nextGridId++);
        scan->setStartTime(time);
        scan->setMassSpecPos(1);
        // Grid scans are registered by time so that MS/MS scans of this and later directories can
        // find them as parents.
        d_.msScansByTime[time] = scan.get();
        group.addScan(std::move(scan));
    }
}

void WatersSDKConverter::Directory::readScans()
{
    const bool dds = request_.mode == nolda::Mode::DDS;
    bool msmsVisited = false;
    for (const auto& [function, refs] : msIndex_) {
        for (const ScanRef& ref : refs) {
            // A reading id is taken for every indexed scan, whether skipped or not, so ids follow
            // index positions across directories.
            const int readingId = d_.nextReadingId++;
            // In DDS data an MS scan after the MS/MS scans has no MS/MS scans of its own to parent.
            const bool passedOver = dds && msmsVisited && ref.msLevel == 1;
            // Once an MS/MS scan has been seen, the flag stays set for the rest of the directory,
            // across functions. In DDS this passes over every later MS scan.
            msmsVisited = msmsVisited || ref.msLevel == 2;
            if (ref.skipped)
                ++discardedScans_;
            else if (!passedOver)
                readScan(ref, groupFor(function), readingId);
            // Every indexed scan advances progress, whether it was read, skipped or passed over.
            step();
        }
    }
    // The group being read when the loop ended is filtered here, since no later group change will
    // do it. If no scan was read, the acquisition's last group is filtered instead.
    nolda::ScanGroup* last = readingGroup_ ? readingGroup_ : acquisition_.lastScanGroup();
    if (last)
        owner_.signalFilter().apply(*last);
    owner_.setDiscardedScans(discardedScans_, countedScans_);
}

nolda::ScanGroup& WatersSDKConverter::Directory::groupFor(int function)
{
    nolda::ScanGroup* group = nullptr;
    if (request_.mode == nolda::Mode::MSE) {
        // In MSe each function gets its own group, numbered 1, 2 and so on in the order functions
        // are first read. The map lives in d_, so later directories reuse those groups.
        auto found = d_.functionGroups.find(function);
        if (found == d_.functionGroups.end()) {
            const int32_t id = int32_t(d_.functionGroups.size()) + 1;
            nolda::ScanGroup& created =
                acquisition_.appendScanGroup(nolda::ScanGroup(id, nolda::ScanGroupType::Unknown, 0.0));
            found = d_.functionGroups.emplace(function, &created).first;
        }
        group = found->second;
    } else {
        group = acquisition_.lastScanGroup();
        if (!group)
            throw Abort("No Scan Group available");
    }
    // Switching groups filters the group left behind. Returning to a group and leaving it again
    // filters it once more.
    if (readingGroup_ && readingGroup_ != group)
        owner_.signalFilter().apply(*readingGroup_);
    readingGroup_ = group;
    return *group;
}

void WatersSDKConverter::Directory::readScan(const ScanRef& ref, nolda::ScanGroup& group, int readingId)
{
    if (ref.msLevel != 1 && ref.msLevel != 2)
        throw Abort(QString("Unvalid MS Level %1").arg(ref.msLevel).toStdString());
    const std::vector<int32_t>& exempt = d_.highEnergyFunctions;
    // Only MS scans from functions not listed as high-energy pass through the m/z filter; MS/MS
    // scans never do.
    const bool mzFiltered = ref.msLevel == 1 && std::find(exempt.begin(), exempt.end(), ref.function) == exempt.end();
    nolda::Spectrum spectrum = d_.spectra.read(*info_, ref, group.id(), mzFiltered);
    // With a time grid every scan takes its id from the grid's sequence.
    const int id = d_.ddaTimeGrid ? d_.nextGridId++ : readingId;
    if (ref.msLevel == 2) {
        attachMsMsScan(ref, std::move(spectrum), id);
        return;
    }
    auto scan = std::make_unique<nolda::MSScan>();
    scan->setId(id);
    scan->setStartTime(ref.retentionTime);
    scan->setMassSpecPos(1);
    scan->setSpectrum(std::move(spectrum));
    // The scan is registered by retention time for parent lookup. A scan at an already registered
    // time, such as a grid time, replaces that entry in the map while the earlier scan stays in
    // the group.
    d_.msScansByTime[ref.retentionTime] = scan.get();
    group.addScan(std::move(scan));
}

void WatersSDKConverter::Directory::attachMsMsScan(const ScanRef& ref, nolda::Spectrum&& spectrum, int id)
{
    // The parent is the latest MS scan registered strictly before this scan's time.
    nolda::ScanBase* parent = parentBefore(ref.retentionTime);
    if (!parent)
        throw Abort("No parent scan available");
    if (d_.ddaTimeGrid)
        insertPoint(parent->spectrum(), ref.setMass, float(spectrum.totalSignal()));
    if (parent->massSpecPos() + 1 != ref.msLevel)
        throw Abort("Unexpected Mass Spectrometer position");
    auto scan = std::make_unique<nolda::MSMSScan>();
    // The precursor is looked up in the parent's spectrum within 0.4 of the set mass, so a set
    // mass of 500.2 can match a point at 500.5. A result of 0 falls back to the set mass itself.
    scan->setPrecursor(nearestMz(ref.setMass, parent->spectrum(), kPrecursorTolerance), 0.0);
    if (scan->precursorMZ() == 0.0)
        scan->setPrecursorMZ(ref.setMass);
    scan->setId(id);
    scan->setStartTime(ref.retentionTime);
    scan->setMassSpecPos(ref.msLevel);
    scan->setSpectrum(std::move(spectrum));
    scan->setCollisionEnergy(ref.collisionEnergy);
    scan->setParent(parent);
    // Ownership of the MS/MS scan passes to the parent through the released pointer.
    parent->addChild(scan.release());
}

nolda::ScanBase* WatersSDKConverter::Directory::parentBefore(double time) const
{
    auto after = d_.msScansByTime.lower_bound(time);
    // lower_bound finds the first scan at or after the time, so a scan at exactly the same time is
    // never a parent. When nothing lies before that time, there is no parent.
    if (after == d_.msScansByTime.begin())
        return nullptr;
    return std::prev(after)->second;
}

}  // namespace orvo
