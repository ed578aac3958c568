#include "readers/waters/waters_sdk_converter.h"

#include "diag/log.h"
#include "diag/progress.h"
#include "model/acquisition.h"
#include "readers/waters/dda_time_grid.h"
#include "readers/waters/masslynx_raw_exception.h"
#include "readers/waters/waters_sdk_converter_private.h"

#include <QFile>
#include <QStringList>

namespace orvo {

WatersSDKConverter::WatersSDKConverter(QObject* parent) : QObject(parent), d_(std::make_unique<Private>()) {}

WatersSDKConverter::~WatersSDKConverter() = default;

void WatersSDKConverter::setScanRateReduction(double base, double logCoefficient)
{
    d_->reduction = ScanRateReduction{base, logCoefficient};
}

void WatersSDKConverter::setUvMsRatio(int32_t ratio)
{
    d_->uvMsRatio = ratio;
}

void WatersSDKConverter::setSignalThreshold(double threshold)
{
    d_->signalFilter.setThreshold(threshold);
}

void WatersSDKConverter::setFilterMode(int32_t mode)
{
    d_->signalFilter.setMode(mode);
}

void WatersSDKConverter::setFunctionThresholds(const std::map<int32_t, double>& thresholds)
{
    d_->signalFilter.setGroupThresholds(thresholds);
}

void WatersSDKConverter::setLockMass(double mass, double tolerance)
{
    d_->lockMass = mass;
    d_->lockMassTolerance = tolerance;
}

void WatersSDKConverter::setKeepProfile(bool keep)
{
    d_->spectra.setKeepProfile(keep);
}

void WatersSDKConverter::setAnalogChannel(int channel)
{
    d_->analogChannel = channel;
}

std::vector<double> WatersSDKConverter::thresholds() const
{
    return d_->signalFilter.thresholds();
}

double WatersSDKConverter::discardedFraction() const
{
    return d_->discardedFraction;
}

void WatersSDKConverter::advance()
{
    ++d_->position;
    if (!Progress::isAborted())
        emit convertAdvanced(d_->position);
}

WatersSDKConverter::Request WatersSDKConverter::makeRequest(const QString& path, bool readUV, int32_t solution,
                                                            int32_t mode, double acquisitionTime, int32_t device)
{
    Request request;
    request.path = path;
    request.readUV = readUV;
    request.solution = solution;
    request.mode = mode;
    request.acquisitionTime = acquisitionTime;
    request.device = device;
    return request;
}

void WatersSDKConverter::startConversion(const Request& request, nolda::Acquisition& acquisition)
{
    d_->spectra.setBoxes(request.boxes);
    d_->highEnergyFunctions = request.highEnergyFunctions;
    acquisition.clearHeaderAndScanGroups();
    // Nothing of an earlier conversion is this one's: its groups and scans belong to another
    // acquisition. Only the grid ids run on.
    d_->msScansByTime.clear();
    d_->functionGroups.clear();
    d_->uvFunctionGroups.clear();
    d_->signalFilter.clearThresholds();
    d_->position = 0;
    d_->nextReadingId = 1;
    d_->nextMrmScanId = 1;
    d_->discardedFraction = 0.0;
    d_->ddaTimeGrid = false;
}

bool WatersSDKConverter::convertRequest(const Request& request, nolda::Acquisition& acquisition)
{
    try {
        startConversion(request, acquisition);
        const QStringList paths = request.path.split(QLatin1Char('|'));
        DdaTimeGrid grid;
        if (request.mode == nolda::Mode::DDS) {
            std::vector<std::string> nativePaths;
            for (const QString& path : paths)
                nativePaths.push_back(QFile::encodeName(path).toStdString());
            grid = ddaTimeGrid(nativePaths);
            d_->ddaTimeGrid = grid.withoutSurveyFunction;
        }
        for (int i = 0; i < paths.size(); ++i) {
            Directory directory(*this, request, acquisition, paths[i]);
            directory.convert(i == 0, d_->ddaTimeGrid && i == 0 ? &grid : nullptr);
        }
        typeScanGroups(acquisition);
        return true;
    } catch (const MassLynxRawException& e) {
        log(kelt::log::ERROR, QString("MassLynxRawException: ") + QString::fromStdString(e.message()));
    } catch (const QString& message) {
        log(kelt::log::ERROR, message);
    }
    return false;
}

}  // namespace orvo
