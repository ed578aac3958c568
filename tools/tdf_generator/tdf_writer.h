// Writes a timsTOF acquisition directory in the real format: analysis.tdf (SQLite metadata with the
// tables of schema 3.8 that readers use) and analysis.tdf_bin (zstd-compressed frame blocks packed
// after a 64-byte zero header). Used by the generator tool and by tests that need a precise fixture.
//
// Frames are written as they are added; one SQLite transaction is committed by finish(). A writer that
// is destroyed without finish() leaves an incomplete directory behind.
#pragma once

#include "platform/timsdata/scan_to_inverse_mobility_converter.h"
#include "platform/timsdata/tof_to_mz_converter.h"
#include "tools/tdf_generator/frame_encoder.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tdfgen {

// Frame kinds by MsMsType.
enum class MsMsType : int { MS1 = 0, MSMS = 2, PASEF = 8, DiaPASEF = 9 };

struct TdfWriterOptions {
    double mzLower = 100.0;  // MzAcqRangeLower / Upper
    double mzUpper = 1700.0;
    double oneOverK0Lower = 0.6;  // OneOverK0AcqRangeLower / Upper
    double oneOverK0Upper = 1.6;
    uint32_t scanCount = 918;           // the scans the mobility calibration spans (frames may use fewer)
    bool calibrationTables = true;      // false: no MzCalibration/TimsCalibration (readers fall back to ranges)
    std::string compressionType = "2";  // TimsCompressionType as written into GlobalMetadata
    int zstdLevel = 1;
};

struct FrameInfo {
    double time = 0.0;  // seconds
    char polarity = '+';
    int scanMode = 9;
    MsMsType msmsType = MsMsType::MS1;
    double accumulationTime = 100.0;  // ms
    double rampTime = 100.0;
    bool storeData = true;  // false: TimsId NULL (a frame without data)
};

struct Precursor {
    int64_t id = 0;
    double largestPeakMz = 0.0;
    double averageMz = 0.0;
    double monoisotopicMz = 0.0;
    int charge = 1;
    double scanNumber = 0.0;
    double intensity = 0.0;
    int64_t parent = 0;  // the MS1 frame it was seen in
};

// A row of PasefFrameMsMsInfo: scans [scanNumBegin, scanNumEnd) of a PASEF frame isolate a precursor.
struct PasefWindow {
    int64_t frame = 0;
    uint32_t scanNumBegin = 0;
    uint32_t scanNumEnd = 0;
    double isolationMz = 0.0;
    double isolationWidth = 2.0;
    double collisionEnergy = 20.0;
    int64_t precursor = 0;
};

// A row of DiaFrameMsMsWindows: scans [scanNumBegin, scanNumEnd) of the group's frames isolate a window.
struct DiaWindow {
    uint32_t scanNumBegin = 0;
    uint32_t scanNumEnd = 0;
    double isolationMz = 0.0;
    double isolationWidth = 25.0;
    double collisionEnergy = 30.0;
};

// A row of FrameMsMsInfo (MsMsType 2 frames of older acquisitions).
struct FrameMsMsInfo {
    int64_t frame = 0;
    int64_t parent = 0;
    double triggerMass = 0.0;
    double isolationWidth = 2.0;
    int precursorCharge = 1;
    double collisionEnergy = 20.0;
};

class TdfWriter {
public:
    // Creates `directory` (and its parents) and replaces any analysis.tdf / analysis.tdf_bin in it.
    // Throws std::runtime_error naming the file on failure.
    explicit TdfWriter(const std::string& directory, const TdfWriterOptions& options = TdfWriterOptions());
    ~TdfWriter();
    TdfWriter(const TdfWriter&) = delete;
    TdfWriter& operator=(const TdfWriter&) = delete;

    const std::string& directory() const { return directory_; }
    const TdfWriterOptions& options() const { return options_; }

    // The conversions every frame of this writer uses (frames share one calibration and temperatures).
    const timsdata::TofToMzConverter& mzConverter() const { return mzConverter_; }
    const timsdata::ScanToInverseMobilityConverter& mobilityConverter() const { return mobilityConverter_; }
    // The TOF index whose m/z is nearest to `mz`.
    uint32_t tofIndexForMz(double mz) const;
    // The TOF index range the m/z acquisition range covers.
    uint32_t firstTofIndex() const { return firstTofIndex_; }
    uint32_t lastTofIndex() const { return lastTofIndex_; }

    // Appends the next frame (ids run 1, 2, …) and returns its id. With info.storeData false the peaks
    // must be empty and only the scan count is recorded.
    int64_t addFrame(const FrameInfo& info, const FramePeaks& peaks);

    void addPrecursor(const Precursor& precursor);
    void addPasefWindow(const PasefWindow& window);
    void addDiaWindowGroup(int64_t group, const std::vector<DiaWindow>& windows);
    void addDiaFrame(int64_t frame, int64_t group);
    void addFrameMsMsInfo(const FrameMsMsInfo& info);
    // Adds or replaces a GlobalMetadata entry written by finish().
    void setGlobal(const std::string& key, const std::string& value);

    // Writes GlobalMetadata and commits. Throws std::runtime_error on failure.
    void finish();

private:
    void execute(const std::string& sql);
    sqlite3_stmt* prepare(const std::string& sql);
    void step(sqlite3_stmt* statement);
    void createSchema();
    void writeCalibrations();

    std::string directory_;
    std::string tdfPath_;
    std::string binPath_;
    TdfWriterOptions options_;
    timsdata::MzCalibration mzCalibration_;
    timsdata::TimsCalibration timsCalibration_;
    double frameT1_ = 0.0;
    double frameT2_ = 0.0;
    timsdata::TofToMzConverter mzConverter_;
    timsdata::ScanToInverseMobilityConverter mobilityConverter_;
    uint32_t firstTofIndex_ = 0;
    uint32_t lastTofIndex_ = 0;
    uint32_t digitizerSamples_ = 0;

    sqlite3* db_ = nullptr;
    std::FILE* bin_ = nullptr;
    uint64_t binOffset_ = 0;
    int64_t frameCount_ = 0;
    uint32_t maxPeaksPerScan_ = 0;
    std::map<std::string, sqlite3_stmt*> statements_;
    std::map<std::string, std::string> global_;
    bool finished_ = false;
};

}  // namespace tdfgen
