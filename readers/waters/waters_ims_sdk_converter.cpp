#include "readers/waters/waters_ims_sdk_converter.h"

#include "diag/log.h"
#include "model/acquisition.h"
#include "readers/waters/drift_chunk_table.h"
#include "readers/waters/drift_files.h"
#include "readers/waters/drift_scan_index.h"
#include "readers/waters/drift_scan_reader.h"
#include "readers/waters/extended_masslynx_raw_scan_reader.h"
#include "readers/waters/function_indexing.h"
#include "readers/waters/masslynx_raw_exception.h"
#include "readers/waters/masslynx_raw_info.h"
#include "readers/waters/waters_analog_step.h"
#include "readers/waters/waters_lock_mass_step.h"

#include <QFile>
#include <memory>
#include <string>
#include <vector>

namespace orvo {

namespace {

// The second function (0-based 1) holds the high-energy scans, whose fragments the m/z filter would
// remove.
constexpr int kFunctionExemptFromMzFilter = 1;

}  // namespace

// One conversion of one raw directory: the readers it opens, the drift bins and the index of its
// functions, and what the reading has made so far.
class WatersIMSDKConverter::Conversion {
public:
    Conversion(WatersIMSDKConverter& owner, nolda::Acquisition& acquisition, const QString& path)
        : owner_(owner),
          settings_(owner.settings()),
          acquisition_(acquisition),
          path_(path),
          nativePath_(QFile::encodeName(path).toStdString()),
          scans_(path)
    {
        scans_.setKeepProfile(settings_.keepProfile);
    }

    void run(int32_t solution, int32_t mode, double acquisitionTime);

private:
    void open();
    unsigned int countScans();
    void countDriftBins();
    void indexFunctions();
    void setHeader(int32_t solution, int32_t mode, double acquisitionTime);
    void readFunctions();
    void readFunction(int function, int32_t chunkType);
    nolda::ScanGroup& appendGroup(DriftChunks&& chunks);
    void step() { owner_.advance(); }

    WatersIMSDKConverter& owner_;
    const Settings& settings_;
    nolda::Acquisition& acquisition_;
    QString path_;
    std::string nativePath_;  // the path as the library takes it
    int functionCount_ = 0;
    std::unique_ptr<MassLynxRawInfo> info_;         // the one the lock-mass processor is attached to
    std::unique_ptr<MassLynxRawInfo> readingInfo_;  // opened from it, for everything read
    std::unique_ptr<Extended::MassLynxRawScanReader> scanReader_;
    std::vector<int> driftCounts_;  // per function (0-based)
    ScanIndex index_;
    int countedScans_ = 0;
    int discardedScans_ = 0;
    int groupCount_ = 0;
    DriftScanReader scans_;
};

void WatersIMSDKConverter::Conversion::run(int32_t solution, int32_t mode, double acquisitionTime)
{
    functionCount_ = driftFileCount(path_);
    if (functionCount_ < 1)
        throw QStringLiteral("No CDT file. Not a Ion Mobility file");
    // Analog channels are read only when one is named (a -M digit), as in a plain raw directory.
    if (settings_.analogChannel != kRadioChannelsByDescription)
        readRadioChannels(nativePath_, acquisition_, settings_.analogChannel);
    open();
    emit owner_.convertStarted("converting: " + path_, 2 * countScans());
    countDriftBins();
    // A correction the data already carries is replaced, so the m/z read are those of this lock mass.
    correctLockMass(*info_, settings_.lockMass, settings_.lockMassTolerance, true);
    indexFunctions();
    setHeader(solution, mode, acquisitionTime);
    readFunctions();
    emit owner_.convertFinished();
}

void WatersIMSDKConverter::Conversion::open()
{
    info_ = std::make_unique<MassLynxRawInfo>(nativePath_);
    readingInfo_ = std::make_unique<MassLynxRawInfo>(*info_);
}

unsigned int WatersIMSDKConverter::Conversion::countScans()
{
    for (int function = 0; function < functionCount_; ++function)
        countedScans_ += readingInfo_->getScanCount(function);
    return unsigned(countedScans_);
}

void WatersIMSDKConverter::Conversion::countDriftBins()
{
    for (int function = 0; function < functionCount_; ++function) {
        int count = 0;
        try {
            count = readingInfo_->getDriftScanCount(function);
        } catch (const MassLynxRawException& e) {
            // Counted as none: the indexing then names the function that has no drift bins.
            log(kelt::log::WARNING, QString("Unable to count the drift scans of function %1: %2")
                                        .arg(function + 1)
                                        .arg(QString::fromStdString(e.message())));
        }
        driftCounts_.push_back(count);
        log(kelt::log::INFO, QString("found %1 drift scans for function %2").arg(count).arg(function + 1));
    }
}

void WatersIMSDKConverter::Conversion::indexFunctions()
{
    for (int function = 0; function < functionCount_; ++function) {
        if (driftCounts_[function] == 0)
            throw QString("No drift in scans available for function: %1").arg(function + 1);
        indexDriftFunction(*readingInfo_, function, settings_.reduction, index_[function], [this] { step(); });
    }
}

void WatersIMSDKConverter::Conversion::setHeader(int32_t solution, int32_t mode, double acquisitionTime)
{
    acquisition_.setName(path_);
    acquisition_.setSolution(solution);
    acquisition_.setMode(mode);
    acquisition_.setIncubationTime(acquisitionTime);
    acquisition_.setDevice(nolda::Device::WatersQTof);
}

void WatersIMSDKConverter::Conversion::readFunctions()
{
    scanReader_ = std::make_unique<Extended::MassLynxRawScanReader>(*readingInfo_);
    int32_t chunkType = nolda::ChunkType::None;
    for (int function = 0; function < functionCount_; ++function) {
        if (readingInfo_->getScanCount(function) <= 0)
            throw QString("No scans available for function: %1").arg(function + 1);
        if (driftCounts_[function] == 0)
            throw QString("No drift in scans available for function: %1").arg(function + 1);
        // Read from function 0, whose scans were just found to exist.
        if (function == 0)
            chunkType = driftChunkType(*readingInfo_);
        readFunction(function, chunkType);
    }
    if (nolda::ScanGroup* last = acquisition_.lastScanGroup())
        owner_.signalFilter().apply(*last);
    owner_.setDiscardedScans(discardedScans_, countedScans_);
}

void WatersIMSDKConverter::Conversion::readFunction(int function, int32_t chunkType)
{
    const int driftCount = driftCounts_[function];
    DriftChunks chunks = driftChunks(*readingInfo_, function, driftCount, chunkType);
    const bool mzFiltered = function != kFunctionExemptFromMzFilter;
    nolda::ScanGroup* group = nullptr;
    for (const ScanRef& ref : index_[function]) {
        if (ref.skipped) {
            ++discardedScans_;
        } else {
            if (!group)
                group = &appendGroup(std::move(chunks));
            scans_.read(*scanReader_, ref, driftCount, mzFiltered, *group);
        }
        step();
    }
}

// The next function's group, once the group before it is complete and can be filtered.
nolda::ScanGroup& WatersIMSDKConverter::Conversion::appendGroup(DriftChunks&& chunks)
{
    if (nolda::ScanGroup* previous = acquisition_.lastScanGroup())
        owner_.signalFilter().apply(*previous);
    nolda::ScanGroup& group =
        acquisition_.appendScanGroup(nolda::ScanGroup(++groupCount_, nolda::ScanGroupType::Unknown, 0.0));
    group.chunks() = std::move(chunks.chunks);
    group.chunkCcs() = std::move(chunks.ccs);
    return group;
}

WatersIMSDKConverter::WatersIMSDKConverter(QObject* parent) : WatersConverterBase(parent) {}

WatersIMSDKConverter::~WatersIMSDKConverter() = default;

bool WatersIMSDKConverter::convert(const QString& path, nolda::Acquisition& acquisition, bool /*convertUV*/,
                                   int32_t solution, int32_t mode, double acquisitionTime)
{
    try {
        acquisition.clearHeaderAndScanGroups();
        restartResults();
        Conversion(*this, acquisition, path).run(solution, mode, acquisitionTime);
        typeScanGroups(acquisition);
        return true;
    } catch (const MassLynxRawException& e) {
        log(kelt::log::ERROR, QString::fromStdString(e.message()));
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
    }
    return false;
}

}  // namespace orvo
