// The Thermo access library's interface: what the Thermo raw reader calls to read one raw file.
//
// Calling order: initInterface(), setInputFile(path), then for each kind of data its controller
// (setMSController, setUVController, setAnalogController) and that kind's reads. The next-scan
// operations hand out scans 1, 2, ... of the selected kind, each a new object owned by the caller, and
// null for a scan the file cannot produce or past the last one. Every failure is thrown as a
// vemo::Exception whose text names the file.
//
// Which backend reads the file (a substitute store or a Thermo raw file) is decided when the file is
// opened (raw_data_source.h); nothing here depends on it.
#pragma once

#include "platform/vemo/raw_data_source.h"
#include "platform/vemo/scan.h"
#include "platform/vemo/uv_scan.h"

#include <QString>
#include <QVector>
#include <memory>
#include <string>

namespace vemo {

class ThermoInterface {
public:
    ThermoInterface();
    virtual ~ThermoInterface();
    ThermoInterface(const ThermoInterface&) = delete;
    ThermoInterface& operator=(const ThermoInterface&) = delete;

    // Kept for callers that ask for progress texts; the library itself writes nothing.
    void setVerbose(bool verbose) { verbose_ = verbose; }
    bool isVerbose() const { return verbose_; }
    // On: profile scans of which the file holds centroids are handed out as those centroids.
    void setCentroiding(bool centroiding) { centroiding_ = centroiding; }
    bool isCentroiding() const { return centroiding_; }

    // Desired number of UV scans per MS scan, read when the file is opened; 0 or less hands out every
    // UV scan. Otherwise every o-th UV scan is handed out, o = UV count / MS count / ratio in integer
    // arithmetic (no thinning when o is below 2), and the UV scan count is that of the kept scans.
    int uvMsRatio = 0;

    // Closes any open file and forgets its counts; must precede setInputFile.
    void initInterface();
    // Opens `path`; throws vemo::Exception when it cannot be read. Returns true.
    bool setInputFile(const QString& path);

    int getMSScanCount() const { return msScanCount_; }
    int getUVScanCount() const { return uvScanCount_; }
    int getInstrumentModel() const { return instrumentModel_; }

    // Each selects its kind of data and starts its scans at the first.
    void setMSController();
    void setUVController();
    void setAnalogController();

    virtual Scan* getNextMSScan();
    virtual UVScan* getNextUVScan();
    // Replaces `times` (minutes) and `intensities` by analog channel `trace` (0-based); an absent
    // channel gives both empty.
    void getChromatogram(int trace, QVector<double>& times, QVector<double>& intensities);

private:
    enum class Controller { None, MS, UV, Analog };

    void requireOpenFile() const;
    void requireController(Controller controller, const char* selector) const;
    std::string scanPlace(const char* kind, int number) const;
    void checkMSScan(const MSScanRecord& scan, int number) const;
    void checkUVScan(const UVScanRecord& scan, int number) const;

    bool verbose_ = false;
    bool centroiding_ = false;
    bool initialised_ = false;
    std::unique_ptr<RawDataSource> source_;
    std::string path_;
    Controller controller_ = Controller::None;
    int instrumentModel_ = 0;
    int msScanCount_ = 0;
    int uvScanCount_ = 0;
    int uvStep_ = 1;  // every uvStep_-th UV scan of the file is handed out
    int nextMSScan_ = 1;
    int nextUVScan_ = 1;
};

}  // namespace vemo
