// Helpers shared by the timsdata tests: the C interface's last error, frame images read through it,
// and small edits of written acquisitions.
#pragma once

#include "platform/timsdata/timsdata.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace timsdatatest {

// The calling thread's last timsdata error.
std::string lastError();

// A frame image read through tims_read_scans_v2 with the size protocol; `error` is set (and the image
// empty) when the call fails.
struct FrameImage {
    uint32_t scans = 0;
    std::vector<uint32_t> words;  // the image: counts, then per scan indices and intensities
    std::string error;

    uint32_t count(uint32_t scan) const { return words.at(scan); }
    // Index and intensity of peak k of scan `scan` (relative to the image's first scan).
    uint32_t tof(uint32_t scan, uint32_t k) const;
    uint32_t intensity(uint32_t scan, uint32_t k) const;

private:
    std::size_t dataStart(uint32_t scan) const;
};
FrameImage readImage(uint64_t handle, int64_t frame, uint32_t scanBegin, uint32_t scanEnd);

// Runs an SQL statement on a written acquisition's analysis.tdf (to break it on purpose).
void executeSql(const QString& directory, const QString& sql);
// Replaces `count` bytes at `offset` of a file, or cuts the file to `size` bytes.
void overwriteBytes(const QString& path, uint64_t offset, const std::vector<uint8_t>& bytes);
void truncateFile(const QString& path, uint64_t size);
std::vector<uint8_t> readBytes(const QString& path);

}  // namespace timsdatatest
