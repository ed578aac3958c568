/*
 * Drives one conversion. convertRequest first resets the per-conversion state through
 * startConversion, then splits the request path on "|" and hands each directory to a Directory.
 * Every Directory writes into the same acquisition and shares the same Private state, so later
 * directories extend the scan groups of earlier ones. In DDS mode a time grid is computed over all
 * directories first, and only the first directory lays it out, and only when the acquisition has
 * no survey function. After every directory has converted, the subclass's typeScanGroups gives
 * each group its type.
 */
#include "readers/waters/waters_sdk_converter.h"

#include "diag/log.h"
#include "model/acquisition.h"
#include "readers/waters/dda_time_grid.h"
#include "readers/waters/masslynx_raw_exception.h"
#include "readers/waters/waters_sdk_converter_private.h"

#include <QFile>
#include <QStringList>

namespace orvo {

WatersSDKConverter::WatersSDKConverter(QObject* parent) : WatersConverterBase(parent), d_(std::make_unique<Private>())
{
}

WatersSDKConverter::~WatersSDKConverter() = default;

void WatersSDKConverter::setFunctionThresholds(const std::map<int32_t, double>& thresholds)
{
    signalFilter().setGroupThresholds(thresholds);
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
    d_->spectra.setKeepProfile(settings().keepProfile);
    d_->highEnergyFunctions = request.highEnergyFunctions;
    acquisition.clearHeaderAndScanGroups();
    // Nothing of an earlier conversion is this one's: its groups and scans belong to another
    // acquisition. Only the grid ids run on.
    d_->msScansByTime.clear();
    d_->functionGroups.clear();
    d_->uvFunctionGroups.clear();
    restartResults();
    d_->nextReadingId = 1;
    d_->nextMrmScanId = 1;
    // convertRequest sets this again in DDS mode; left false, every other mode stays off the grid
    // path.
    d_->ddaTimeGrid = false;
}

bool WatersSDKConverter::convertRequest(const Request& request, nolda::Acquisition& acquisition)
{
    try {
        startConversion(request, acquisition);
        // A path without "|" gives a one-element list, so a single directory takes the same loop.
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
            // Only the first directory sets the header and receives the grid. For example, with
            // "a.raw|b.raw" in DDS mode and no survey function, a.raw lays out the grid and
            // b.raw's scans only join the groups.
            directory.convert(i == 0, d_->ddaTimeGrid && i == 0 ? &grid : nullptr);
        }
        // Reached only when every directory converted; a throw skips the typing, so scans already
        // read stay untyped.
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
