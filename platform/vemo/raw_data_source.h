// Where the Thermo access library takes its data from. ThermoInterface (thermo_interface.h) is what
// readers call; behind it one RawDataSource serves one open file. openRawDataSource is the only place
// that decides which backend reads a file, from the file's first bytes:
//
//   - an SQLite file: a substitute store written by `ventrel-fixture thermo` (docs/internals/thermo-store.md);
//   - a file starting with the Finnigan signature: a Thermo raw file as the instrument wrote it;
//   - anything else: refused with a vemo::Exception naming the file.
//
// A backend implements the operations below and nothing else; the interface adds the cursors, the
// centroiding and verbose switches, the UV thinning and the ownership of what it hands out.
//
//   instrumentModel()   the instrument model code (vemo::InstrumentModel);
//   msScanCount()       MS scans are numbered 1 .. msScanCount() in acquisition order;
//   readMSScan(n, centroiding, scan)
//                       fills `scan` with MS scan n (every field of MSScanRecord; the record may hold
//                       a previous scan and must be overwritten whole). With `centroiding` a backend
//                       that holds centroids of a profile scan (the vendor's own peak list) hands those
//                       with dataKind Centroid; otherwise it hands the scan's points as stored, and
//                       readers centroid profile data themselves. Returns false when scan n exists but
//                       cannot be produced: the interface then hands out no scan (null);
//   uvScanCount(), readUVScan(n, scan)
//                       the same for UV (diode-array) scans;
//   readAnalogTrace(channel, times, values)
//                       one analog channel (0-based); an absent channel gives two empty arrays.
//
// Units: MS retention times and UV times in seconds, analog times in minutes, m/z in Th, wavelengths in
// nm. Failures are thrown as vemo::Exception (or a class derived from it) whose text names the file and
// says what is wrong; a backend never crashes on a damaged file and never hands out half a scan.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vemo {

// One MS scan as a backend hands it out.
struct MSScanRecord {
    int msLevel = 0;     // 1 for MS, 2 for MS/MS, ...
    double lowMz = 0.0;  // scan window
    double highMz = 0.0;
    double retentionTime = 0.0;             // seconds
    int polarity = 0;                       // vemo::Polarity
    int analyzer = 0;                       // vemo::Analyzer
    int ionization = 0;                     // vemo::Ionization
    int scanType = 0;                       // vemo::ScanType
    int activation = 0;                     // vemo::Activation
    int dataKind = 0;                       // vemo::DataKind: what mz/intensity hold
    double precursorMz = 0.0;               // the isolated m/z of this scan's last generation
    double collisionEnergy = 0.0;           // of the last generation
    bool hasPrecursorList = false;          // precursorMzs/collisionEnergies describe the precursor chain
    bool inSource = false;                  // in-source fragmentation
    std::vector<double> precursorMzs;       // one per generation, the first isolated from the MS1 scan
    std::vector<double> collisionEnergies;  // one per generation
    bool windowChunk = false;               // one window of a wide-window (data-independent) acquisition
    double isolationOffset = 0.0;           // half width of the isolation window around each precursor
    std::vector<double> mz;                 // the points, in the file's order
    std::vector<double> intensity;
};

// One UV scan: (wavelength, signal) points in the file's order.
struct UVScanRecord {
    double time = 0.0;  // seconds
    std::vector<std::pair<double, double>> points;
};

class RawDataSource {
public:
    virtual ~RawDataSource() = default;

    virtual int instrumentModel() const = 0;
    virtual int msScanCount() const = 0;
    virtual int uvScanCount() const = 0;
    virtual bool readMSScan(int number, bool centroiding, MSScanRecord& scan) = 0;
    virtual bool readUVScan(int number, UVScanRecord& scan) = 0;
    virtual void readAnalogTrace(int channel, std::vector<double>& times, std::vector<double>& values) = 0;
};

// Opens `path` with the backend its first bytes call for; throws vemo::Exception when none fits or the
// file cannot be read.
std::unique_ptr<RawDataSource> openRawDataSource(const std::string& path);

}  // namespace vemo
