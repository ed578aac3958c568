/*
 * Serves the reader's calls from one RawDataSource. setInputFile opens the source and caches its
 * counts. A controller call selects MS, UV or analog data and rewinds that kind's cursor. Each
 * read checks the selection, fetches from the source and rejects records that hold non-finite
 * numbers before handing them out as new Scan or UVScan objects. UV scans are thinned by a step
 * fixed at open time, so the UV cursor counts kept scans and maps each one to a file scan number.
 */
#include "platform/vemo/thermo_interface.h"

#include "platform/vemo/vemo_exceptions.h"

#include <QFile>
#include <cmath>

namespace vemo {

namespace {

bool allFinite(const std::vector<double>& values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

// The step that thins `uvCount` UV scans to about `ratio` per MS scan; 1 keeps every scan.
int uvThinningStep(int uvCount, int msCount, int ratio)
{
    if (ratio <= 0 || msCount < 1)
        return 1;
    // Example: 12000 UV scans, 1000 MS scans and ratio 3 give 12000 / 1000 / 3 = 4, which keeps UV
    // scans 1, 5, 9 and so on; with ratio 8 the quotient is 1, so nothing is thinned.
    const int step = uvCount / msCount / ratio;
    return step < 2 ? 1 : step;
}

}  // namespace

ThermoInterface::ThermoInterface() = default;
ThermoInterface::~ThermoInterface() = default;

void ThermoInterface::initInterface()
{
    source_.reset();
    path_.clear();
    controller_ = Controller::None;
    instrumentModel_ = 0;
    msScanCount_ = 0;
    uvScanCount_ = 0;
    uvStep_ = 1;
    initialised_ = true;
}

bool ThermoInterface::setInputFile(const QString& path)
{
    if (!initialised_)
        throw ThermoInterfaceException("setInputFile before initInterface");
    // Clears the previous file and its counts before the new file is opened; if opening throws, no
    // file is open and every later read fails in requireOpenFile.
    initInterface();
    path_ = QFile::encodeName(path).toStdString();
    source_ = openRawDataSource(path_);
    instrumentModel_ = source_->instrumentModel();
    msScanCount_ = source_->msScanCount();
    uvStep_ = uvThinningStep(source_->uvScanCount(), msScanCount_, uvMsRatio);
    // Ceiling division counts the kept scans: 10 UV scans with step 4 give (10 + 3) / 4 = 3,
    // namely scans 1, 5 and 9.
    uvScanCount_ = (source_->uvScanCount() + uvStep_ - 1) / uvStep_;
    return true;
}

void ThermoInterface::setMSController()
{
    requireOpenFile();
    controller_ = Controller::MS;
    nextMSScan_ = 1;
}

void ThermoInterface::setUVController()
{
    requireOpenFile();
    controller_ = Controller::UV;
    nextUVScan_ = 1;
}

void ThermoInterface::setAnalogController()
{
    requireOpenFile();
    controller_ = Controller::Analog;
}

void ThermoInterface::requireOpenFile() const
{
    if (!source_)
        throw ThermoInterfaceException("no Thermo raw file is open (setInputFile must come first)");
}

void ThermoInterface::requireController(Controller controller, const char* selector) const
{
    requireOpenFile();
    // Each read needs its own kind to be the selected one; an MS read after setUVController throws
    // and names setMSController.
    if (controller_ != controller)
        throw ThermoInterfaceException(path_ + ": " + selector + " must come first");
}

std::string ThermoInterface::scanPlace(const char* kind, int number) const
{
    return path_ + ": " + kind + " scan " + std::to_string(number) + ": ";
}

void ThermoInterface::checkMSScan(const MSScanRecord& scan, int number) const
{
    if (scan.mz.size() != scan.intensity.size())
        throw Abort(scanPlace("MS", number) + std::to_string(scan.mz.size()) + " m/z values but " +
                    std::to_string(scan.intensity.size()) + " intensities");
    // A NaN m/z cannot be ordered and a NaN precursor matches nothing; infinite values are no measurement.
    if (!allFinite(scan.mz) || !allFinite(scan.intensity))
        throw Abort(scanPlace("MS", number) + "a point is not a finite number");
    const std::vector<double> values = {scan.lowMz,       scan.highMz,          scan.retentionTime,
                                        scan.precursorMz, scan.collisionEnergy, scan.isolationOffset};
    if (!allFinite(values) || !allFinite(scan.precursorMzs) || !allFinite(scan.collisionEnergies))
        throw Abort(scanPlace("MS", number) + "its description holds a value that is not a finite number");
}

void ThermoInterface::checkUVScan(const UVScanRecord& scan, int number) const
{
    for (const auto& point : scan.points) {
        if (!std::isfinite(point.first) || !std::isfinite(point.second))
            throw Abort(scanPlace("UV", number) + "a point is not a finite number");
    }
}

Scan* ThermoInterface::getNextMSScan()
{
    requireController(Controller::MS, "setMSController");
    if (nextMSScan_ > msScanCount_)
        return nullptr;
    // The cursor advances before the read, so the next call moves past a scan the source cannot
    // produce, or one that throws, instead of trying it again.
    const int number = nextMSScan_++;
    MSScanRecord record;
    if (!source_->readMSScan(number, centroiding_, record))
        return nullptr;
    checkMSScan(record, number);
    return new Scan(std::move(record));
}

UVScan* ThermoInterface::getNextUVScan()
{
    requireController(Controller::UV, "setUVController");
    if (nextUVScan_ > uvScanCount_)
        return nullptr;
    // Maps the n-th kept scan to file scan 1 + (n - 1) * step; with step 4 the third call reads
    // scan 9.
    const int number = 1 + (nextUVScan_++ - 1) * uvStep_;
    UVScanRecord record;
    if (!source_->readUVScan(number, record))
        return nullptr;
    checkUVScan(record, number);
    return new UVScan(std::move(record));
}

void ThermoInterface::getChromatogram(int trace, QVector<double>& times, QVector<double>& intensities)
{
    requireController(Controller::Analog, "setAnalogController");
    std::vector<double> t;
    std::vector<double> v;
    source_->readAnalogTrace(trace, t, v);
    // Checked before copying, so on failure the caller's vectors keep their previous contents.
    if (!allFinite(t) || !allFinite(v))
        throw Abort(path_ + ": analog channel " + std::to_string(trace) + ": a point is not a finite number");
    times = QVector<double>(t.begin(), t.end());
    intensities = QVector<double>(v.begin(), v.end());
}

}  // namespace vemo
