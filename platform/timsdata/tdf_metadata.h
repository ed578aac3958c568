// What the decoder needs from analysis.tdf (the acquisition's SQLite metadata), read once when the
// acquisition is opened: the global settings, the frames' storage and calibration references, and the
// calibration tables.
#pragma once

#include "platform/timsdata/scan_to_inverse_mobility_converter.h"
#include "platform/timsdata/tof_to_mz_converter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace timsdata {

// The storage and calibration references of one row of the Frames table.
struct FrameRecord {
    int64_t id = 0;
    bool hasData = false;  // TimsId is not NULL
    int64_t timsId = 0;    // byte offset of the frame's block in analysis.tdf_bin
    int64_t numScans = 0;
    int64_t numPeaks = 0;
    int64_t mzCalibration = 0;
    double t1 = 0.0;
    double t2 = 0.0;
    int64_t timsCalibration = 0;
};

class TdfMetadata {
public:
    // Reads `tdfPath`; throws TdfError naming the file when it is missing, not a database, or lacks the
    // Frames or GlobalMetadata tables.
    explicit TdfMetadata(const std::string& tdfPath);

    const std::string& path() const { return path_; }

    // A GlobalMetadata value, absent when the key is missing.
    std::optional<std::string> globalValue(const std::string& key) const;
    // A GlobalMetadata value that must be a number; throws TdfError when it is missing or not a number.
    double globalNumber(const std::string& key) const;

    // Throws TdfError when the frame is not in the Frames table.
    const FrameRecord& frame(int64_t frameId) const;
    std::size_t frameCount() const { return frames_.size(); }

    // The converters of one frame: from its calibration rows when the acquisition has calibration
    // tables, otherwise from the acquisition ranges in GlobalMetadata. Throw TdfError naming the file,
    // the frame and the bad value.
    TofToMzConverter mzConverter(const FrameRecord& frame) const;
    ScanToInverseMobilityConverter mobilityConverter(const FrameRecord& frame) const;

private:
    std::string path_;
    std::unordered_map<std::string, std::string> global_;
    std::unordered_map<int64_t, FrameRecord> frames_;
    std::optional<std::unordered_map<int64_t, MzCalibration>> mzCalibrations_;
    std::optional<std::unordered_map<int64_t, TimsCalibration>> timsCalibrations_;
};

}  // namespace timsdata
