#include "readers/bruker/baf2sql_converter.h"

#include "diag/exceptions.h"
#include "diag/log.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "model/created_scans.h"
#include "model/energy_group_index.h"
#include "model/enumerations.h"
#include "model/scan.h"
#include "model/scan_group.h"
#include "model/spectrum.h"
#include "model/spectrum_map.h"
#include "processing/centroiding.h"
#include "readers/bruker/baf_array_storage.h"
#include "readers/bruker/tdf_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <limits>
#include <vector>

namespace orvo {

namespace {

// In MSE mode, spectra of this ScanMode are low-energy scans; all others are high-energy scans.
constexpr int kLowEnergyScanMode = 0;

// How profile spectra are centroided: each peak's height is its smoothed apex, its m/z the centroid of
// its points above 20 % of the apex signal.
constexpr bool kSmoothedHeight = true;
constexpr bool kInterpolatedBounds = false;
constexpr double kCentroidLevelPercent = 20.0;

// What the cache's AcquisitionKeys row says about one spectrum.
struct SpectrumKind {
    int32_t polarity = nolda::Polarity::None;
    int scanMode = 0;
    int msLevel = 1;  // 1 for MS, 2 for MS/MS, …
};

int32_t polarityOf(const QVariant& code)
{
    if (code.isNull())
        return nolda::Polarity::None;
    switch (code.toInt()) {
        case 0:
            return nolda::Polarity::Positive;
        case 1:
            return nolda::Polarity::Negative;
        default:
            return nolda::Polarity::None;
    }
}

// One point per line (centroid) peak; a repeated m/z keeps the later peak.
void setLineSpectrum(const std::vector<double>& mz, const std::vector<double>& intensity, nolda::Spectrum& spectrum)
{
    spectrum.clear();
    bool ascending = true;
    for (std::size_t i = 1; i < mz.size() && ascending; ++i)
        ascending = mz[i - 1] < mz[i];
    // Line arrays normally come sorted and go straight into the spectrum; anything else is sorted and
    // de-duplicated through a map.
    if (ascending) {
        spectrum.reserve(mz.size());
        for (std::size_t i = 0; i < mz.size(); ++i)
            spectrum.append(mz[i], static_cast<float>(intensity[i]), false);
        return;
    }
    nolda::SpectrumMap map;
    for (std::size_t i = 0; i < mz.size(); ++i)
        map.set(mz[i], static_cast<float>(intensity[i]), false);
    spectrum.assign(map);
}

}  // namespace

// What a reader keeps from one conversion to the next.
struct Baf2SqlConverter::Private {
    int32_t uvMsRatio = 0;
    int spectrumCount = 0;
    int extraStepCount = 0;
    int msLevel = 0;
    nolda::CreatedScans createdScans;
    nolda::ScanGroup* lowEnergyGroup = nullptr;
    // MSE mode: the groups of the spectra that are not low-energy. BAF spectra carry no collision energy,
    // so there is one, for activation CID and energy 0.
    nolda::EnergyGroupIndex energyGroups;
    // Reused from spectrum to spectrum.
    std::vector<double> precursors;
    std::vector<double> energies;
    std::vector<double> mz;
    std::vector<double> intensity;
    nolda::Spectrum profile;
};

// One run of convert(): the open inputs and the acquisition being filled.
class Baf2SqlConverter::Conversion {
public:
    Conversion(Private& state, nolda::Acquisition& acquisition, const QString& path)
        : state_(state), acquisition_(acquisition), path_(path)
    {
    }

    void openInputs();
    void convertHeader(int32_t solution, int32_t mode, double acquisitionTime);
    QSqlQuery selectSpectra() const;
    void checkEndOfSpectra(const QSqlQuery& spectra) const;
    void convertSpectrum(int64_t id, int32_t position, double seconds);

private:
    SpectrumKind readKind(int64_t id) const;
    double readSteps(int64_t id);
    void readPeaks(int64_t id, nolda::ScanBase& scan);
    void readArrays(int64_t id, const QVariant& mzId, const QVariant& intensityId);
    nolda::ScanGroup& targetGroup(int scanMode);
    void attach(std::unique_ptr<nolda::MSMSScan> scan, nolda::ScanGroup& group, double precursorMz);

    Private& state_;
    nolda::Acquisition& acquisition_;
    QString path_;
    int32_t mode_ = 0;
    TdfDatabase cache_{QStringLiteral("baf2sql")};
    BafArrayStorage storage_;
};

void Baf2SqlConverter::Conversion::openInputs()
{
    const QString bafPath = path_ + "/analysis.baf";
    const QString cacheName = bafCacheFileName(bafPath);
    if (!cache_.open(cacheName))
        throw QString("Unable to open sqlite file '%1'").arg(cacheName);
    storage_.open(bafPath);
}

void Baf2SqlConverter::Conversion::convertHeader(int32_t solution, int32_t mode, double acquisitionTime)
{
    mode_ = mode;
    acquisition_.setName(path_);
    acquisition_.setSolution(solution);
    acquisition_.setMode(mode);
    acquisition_.setIncubationTime(acquisitionTime);
    acquisition_.setDevice(nolda::Device::BrukerQTof);

    QSqlQuery count = cache_.run("SELECT COUNT(*) FROM Spectra", "Unable to count spectra");
    state_.spectrumCount = count.next() ? count.value(0).toInt() : 0;

    if (mode == nolda::Mode::MSE) {
        state_.lowEnergyGroup =
            &acquisition_.appendScanGroup(nolda::ScanGroup(1, nolda::ScanGroupType::LowEnergyMS, 0.0));
        state_.energyGroups.clear();
    } else {
        const int32_t type = mode == nolda::Mode::DDS ? nolda::ScanGroupType::DDS : nolda::ScanGroupType::Unknown;
        acquisition_.appendScanGroup(nolda::ScanGroup(1, type, 0.0));
    }
}

QSqlQuery Baf2SqlConverter::Conversion::selectSpectra() const
{
    return cache_.run("SELECT Id, Rt FROM Spectra ORDER BY Id", "unable to select spectra data");
}

void Baf2SqlConverter::Conversion::checkEndOfSpectra(const QSqlQuery& spectra) const
{
    // A cache that breaks while it is read ends the row loop like its last row would: without this the
    // conversion would succeed with the spectra read so far.
    if (!spectra.lastError().isValid())
        return;
    log(kelt::log::INFO, QString("Error executing query: %1").arg(spectra.lastError().text()));
    log(kelt::log::INFO, QString("Query text: %1").arg(spectra.lastQuery()));
    throw QString("unable to select spectra data");
}

SpectrumKind Baf2SqlConverter::Conversion::readKind(int64_t id) const
{
    QSqlQuery query = cache_.run(QString("SELECT Polarity, ScanMode, AcquisitionMode, MsLevel FROM Spectra s JOIN "
                                         "AcquisitionKeys ak ON s.AcquisitionKey = ak.Id WHERE s.Id = %1")
                                     .arg(id),
                                 "Unable to query for acquisitionKeys");
    if (!query.next())
        throw QString("Unable to next query for acquisitionKeys");
    SpectrumKind kind;
    kind.polarity = polarityOf(query.value(0));
    kind.scanMode = query.value(1).toInt();
    // The cache counts from 0 (MS); a negative level would be written as a huge unsigned one, and the
    // largest ones do not fit one more.
    const qlonglong msLevel = query.value(3).toLongLong();
    if (msLevel < 0 || msLevel >= std::numeric_limits<int>::max())
        throw QString(
            "Spectrum %1 of '%2' has the MsLevel %3, which no spectrum can have (0 is MS, 1 MS/MS, 2 MS3, ...)")
            .arg(id)
            .arg(path_)
            .arg(msLevel);
    kind.msLevel = int(msLevel) + 1;
    return kind;
}

double Baf2SqlConverter::Conversion::readSteps(int64_t id)
{
    QSqlQuery query =
        cache_.run(QString("SELECT Mass FROM Steps WHERE TargetSpectrum = %1 ORDER BY Number ASC").arg(id),
                   "Unable to query for steps");
    double precursorMz = 0.0;
    while (query.next()) {
        precursorMz = query.value(0).toDouble();
        state_.precursors.push_back(precursorMz);
        // BAF steps carry no collision energy the parent search could compare.
        state_.energies.push_back(0.0);
    }
    return precursorMz;
}

void Baf2SqlConverter::Conversion::readArrays(int64_t id, const QVariant& mzId, const QVariant& intensityId)
{
    storage_.read(mzId.toULongLong(), state_.mz);
    storage_.read(intensityId.toULongLong(), state_.intensity);
    if (state_.mz.size() != state_.intensity.size())
        throw Abort(QString("Inconsistent intensity and mz array size: %1, %2")
                        .arg(state_.intensity.size())
                        .arg(state_.mz.size())
                        .toStdString());
    // A NaN m/z cannot be ordered and a NaN or overflowing signal cannot be stored: refuse them instead
    // of writing a spectrum that is silently wrong.
    for (std::size_t i = 0; i < state_.mz.size(); ++i) {
        if (!std::isfinite(state_.mz[i]) || !std::isfinite(static_cast<float>(state_.intensity[i])))
            throw QString("Spectrum %1 of '%2' holds a peak that is not a finite number (m/z %3, intensity %4)")
                .arg(id)
                .arg(path_)
                .arg(state_.mz[i])
                .arg(state_.intensity[i]);
    }
}

void Baf2SqlConverter::Conversion::readPeaks(int64_t id, nolda::ScanBase& scan)
{
    QSqlQuery query = cache_.run(
        QString("SELECT ProfileMzId, ProfileIntensityId, LineMzId, LineIntensityId FROM Spectra WHERE Id = %1").arg(id),
        "Unable to query for spectrum data id");
    if (!query.next())
        throw QString("Unable to query for next spectrum data id");
    if (!query.value(2).isNull() && !query.value(3).isNull()) {
        readArrays(id, query.value(2), query.value(3));
        setLineSpectrum(state_.mz, state_.intensity, scan.spectrum());
    } else if (!query.value(0).isNull() && !query.value(1).isNull()) {
        readArrays(id, query.value(0), query.value(1));
        state_.profile.clear();
        state_.profile.reserve(state_.mz.size());
        for (std::size_t i = 0; i < state_.mz.size(); ++i)
            state_.profile.append(state_.mz[i], static_cast<float>(state_.intensity[i]), false);
        centroid(state_.profile, scan.spectrum(), kSmoothedHeight, kInterpolatedBounds, kCentroidLevelPercent);
    }
}

nolda::ScanGroup& Baf2SqlConverter::Conversion::targetGroup(int scanMode)
{
    if (mode_ == nolda::Mode::MSE) {
        if (scanMode == kLowEnergyScanMode)
            return *state_.lowEnergyGroup;
        nolda::ScanGroup* group = state_.energyGroups.find(nolda::Activation::CID, 0.0);
        if (!group) {
            const nolda::ScanGroup* last = acquisition_.lastScanGroup();
            group = &acquisition_.appendScanGroup(
                nolda::ScanGroup(last ? last->id() + 1 : 1, nolda::ScanGroupType::HighEnergyMS, 0.0));
            state_.energyGroups.add(nolda::Activation::CID, 0.0, group);
        }
        return *group;
    }
    nolda::ScanGroup* last = acquisition_.lastScanGroup();
    if (!last)
        throw Abort("No Scan Group available");
    return *last;
}

void Baf2SqlConverter::Conversion::attach(std::unique_ptr<nolda::MSMSScan> scan, nolda::ScanGroup& group,
                                          double precursorMz)
{
    scan->setPrecursor(precursorMz, 0.0);
    scan->setCollisionEnergy(0.0);
    scan->setActivation(nolda::Activation::CID);
    nolda::ScanBase* parent =
        state_.createdScans.findParent(state_.msLevel, scan->polarity(), state_.precursors, state_.energies);
    if (parent) {
        scan->setParent(parent);
        parent->addChild(std::move(scan));
    } else {
        group.addScan(std::move(scan));
    }
}

void Baf2SqlConverter::Conversion::convertSpectrum(int64_t id, int32_t position, double seconds)
{
    // An infinite time cannot be stored: refuse it here, naming the spectrum, instead of failing the export.
    if (!std::isfinite(seconds))
        throw QString("Spectrum %1 of '%2' has a retention time that is not a finite number (%3)")
            .arg(id)
            .arg(path_)
            .arg(seconds);
    const SpectrumKind kind = readKind(id);
    state_.msLevel = kind.msLevel;
    state_.precursors.clear();
    state_.energies.clear();
    const double precursorMz = state_.msLevel >= 2 ? readSteps(id) : 0.0;

    std::unique_ptr<nolda::ScanBase> scan;
    if (state_.msLevel >= 2)
        scan = std::make_unique<nolda::MSMSScan>();
    else
        scan = std::make_unique<nolda::MSScan>();
    readPeaks(id, *scan);
    nolda::ScanGroup& group = targetGroup(kind.scanMode);

    scan->setId(position);
    scan->setStartTime(seconds / 60.0);
    scan->setMassSpecPos(state_.msLevel);
    scan->setPolarity(kind.polarity);
    scan->setIonization(nolda::Ionization::ESI);
    scan->setAnalyzer(nolda::Analyzer::TOF);
    scan->setScanType(nolda::ScanType::Full);

    nolda::ScanBase* made = scan.get();
    if (state_.msLevel >= 2)
        attach(std::unique_ptr<nolda::MSMSScan>(static_cast<nolda::MSMSScan*>(scan.release())), group, precursorMz);
    else
        group.addScan(std::move(scan));
    state_.createdScans.add(made);
}

Baf2SqlConverter::Baf2SqlConverter(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

Baf2SqlConverter::~Baf2SqlConverter() = default;

void Baf2SqlConverter::setUvMsRatio(int32_t ratio)
{
    d_->uvMsRatio = ratio;
}

int32_t Baf2SqlConverter::uvMsRatio() const
{
    return d_->uvMsRatio;
}

bool Baf2SqlConverter::convert(const QString& path, nolda::Acquisition& acquisition, bool convertUV, int32_t solution,
                               int32_t mode, double acquisitionTime)
{
    acquisition.clearHeaderAndScanGroups();
    // The scans and groups of an earlier acquisition are gone with it; a reused reader must not hang
    // new scans below them.
    d_->createdScans.clear();
    d_->lowEnergyGroup = nullptr;
    d_->energyGroups.clear();
    // The array storage and the cache are released when `conversion` goes, on every way out.
    Conversion conversion(*d_, acquisition, path);
    try {
        conversion.openInputs();
        try {
            conversion.convertHeader(solution, mode, acquisitionTime);
        } catch (const QString& message) {
            log(kelt::log::ERROR, message);
            throw QString("Unable to convert header");
        }
        emit convertStarted("converting: " + path,
                            unsigned(d_->spectrumCount) + (convertUV ? unsigned(d_->extraStepCount) : 0u));
        {
            QSqlQuery spectra = conversion.selectSpectra();
            int32_t position = 0;
            while (spectra.next()) {
                ++position;
                conversion.convertSpectrum(spectra.value(0).toLongLong(), position, spectra.value(1).toDouble());
                if (!Progress::isAborted())
                    emit convertAdvanced(unsigned(position));
            }
            conversion.checkEndOfSpectra(spectra);
        }
        emit convertFinished();
        return true;
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
    } catch (const baf2sql::Baf2SqlException& e) {
        log(kelt::log::ERROR, e.what());
    } catch (const Exception& e) {
        log(kelt::log::ERROR, e.what());
    }
    return false;
}

}  // namespace orvo
