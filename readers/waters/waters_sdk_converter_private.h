// The inside of WatersSDKConverter: what one conversion keeps over its raw directories (Private) and
// the conversion of one raw directory (Directory). Only the converter's own sources include this.
#pragma once

#include "readers/waters/scan_spectrum_reader.h"
#include "readers/waters/waters_analog_step.h"
#include "readers/waters/waters_sdk_converter.h"
#include "readers/waters/waters_uv_step.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nolda {
class ScanBase;
class ScanGroup;
class Spectrum;
}  // namespace nolda

namespace orvo {

class MassLynxRawInfo;
class MassLynxRawScanReader;
struct DdaTimeGrid;

struct WatersSDKConverter::Private {
    ScanSpectrumReader spectra;

    // One conversion, over all its raw directories.
    int nextGridId = 1;     // grid scans and the scans of an acquisition with a grid; never reset
    int nextReadingId = 1;  // one per scan reference visited when reading; the id of a scan read
    int nextMrmScanId = 1;
    std::map<int, nolda::ScanGroup*> functionGroups;  // MSe: function (0-based) -> its scan group
    UVFunctionGroups uvFunctionGroups;
    std::map<double, nolda::ScanBase*> msScansByTime;  // every MS scan, where MS/MS scans find their parent
    std::vector<int32_t> highEnergyFunctions;
    bool ddaTimeGrid = false;
};

// The conversion of one raw directory of a request into the shared acquisition.
class WatersSDKConverter::Directory {
public:
    Directory(WatersSDKConverter& owner, const Request& request, nolda::Acquisition& acquisition, const QString& path);
    ~Directory();

    // `grid`: the DDS time grid to lay out in this directory, or null.
    void convert(bool firstDirectory, const DdaTimeGrid* grid);

private:
    void openAndCorrect();
    unsigned int countScans();
    void setHeader(bool firstDirectory);
    void makeGridScans(const DdaTimeGrid& grid);
    void readScans();
    nolda::ScanGroup& groupFor(int function);
    void readScan(const ScanRef& ref, nolda::ScanGroup& group, int readingId);
    void attachMsMsScan(const ScanRef& ref, nolda::Spectrum&& spectrum, int id);
    nolda::ScanBase* parentBefore(double time) const;
    void step() { owner_.advance(); }

    WatersSDKConverter& owner_;
    Private& d_;
    const Settings& settings_;
    const Request& request_;
    nolda::Acquisition& acquisition_;
    QString path_;
    std::string nativePath_;  // the path as the library takes it
    std::unique_ptr<MassLynxRawScanReader> scanReader_;
    std::unique_ptr<MassLynxRawInfo> info_;
    std::vector<std::string> functionTypes_;
    ScanIndex msIndex_;
    ScanIndex uvIndex_;
    int countedScans_ = 0;
    int discardedScans_ = 0;
    nolda::ScanGroup* readingGroup_ = nullptr;  // the group the last scan read went to
};

}  // namespace orvo
