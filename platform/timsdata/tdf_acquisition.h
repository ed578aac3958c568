// One open timsTOF acquisition directory: its metadata, its frame file, the last decoded frame and the
// conversions of the last frame asked for. This is what a timsdata handle stands for.
#pragma once

#include "platform/timsdata/frame_decoder.h"
#include "platform/timsdata/scan_to_inverse_mobility_converter.h"
#include "platform/timsdata/tdf_bin_file.h"
#include "platform/timsdata/tdf_metadata.h"
#include "platform/timsdata/tof_to_mz_converter.h"

#include <cstdint>
#include <optional>
#include <string>

namespace timsdata {

class TdfAcquisition {
public:
    static constexpr int64_t kMaximumScansPerFrame = 100'000;

    // Opens `directory`/analysis.tdf and `directory`/analysis.tdf_bin. Throws TdfError when a file is
    // missing or unreadable, or when the frames use a compression other than zstd (type 2).
    explicit TdfAcquisition(const std::string& directory);

    const TdfMetadata& metadata() const { return metadata_; }

    // The decoded frame; kept until another frame is asked for, because readers ask for the same frame
    // again once they know its size.
    const DecodedFrame& frame(int64_t frameId);

    // Writes the frame image of scans [scanBegin, scanEnd) into `buffer` when `length` bytes hold it and
    // returns its size in bytes (see timsdata.h).
    uint32_t readScans(int64_t frameId, uint32_t scanBegin, uint32_t scanEnd, void* buffer, uint32_t length);

    void indexToMz(int64_t frameId, const double* index, double* mz, uint32_t count);
    void scanToOneOverK0(int64_t frameId, const double* scanNumber, double* oneOverK0, uint32_t count);

private:
    const TofToMzConverter& mzConverter(int64_t frameId);
    const ScanToInverseMobilityConverter& mobilityConverter(int64_t frameId);

    TdfMetadata metadata_;
    TdfBinFile binFile_;
    FrameDecoder decoder_;
    DecodedFrame frame_;
    bool frameValid_ = false;
    std::optional<TofToMzConverter> mzConverter_;
    int64_t mzConverterFrame_ = 0;
    std::optional<ScanToInverseMobilityConverter> mobilityConverter_;
    int64_t mobilityConverterFrame_ = 0;
};

}  // namespace timsdata
