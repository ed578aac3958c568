/*
 * Opens an acquisition directory's analysis.tdf metadata and its analysis.tdf_bin frame file, and
 * serves frame reads and unit conversions from them. Construction fails for any file whose
 * GlobalMetadata TimsCompressionType is not "2". One decoded frame, one m/z converter and one
 * mobility converter are cached, each for the last frame id asked for, so repeated calls on the
 * same frame neither decode nor rebuild; asking for another frame replaces the cached one.
 * readScans follows a size-query convention: it returns the byte count needed and writes only when
 * the buffer is large enough.
 */
#include "platform/timsdata/tdf_acquisition.h"

#include "platform/timsdata/tdf_error.h"

#include <cstring>

namespace timsdata {

namespace {

// Only zstd-compressed frames (type 2) are understood; type 1 (per-scan LZF) is older.
constexpr const char* zstdCompressionType = "2";

TdfMetadata openMetadata(const std::string& directory)
{
    TdfMetadata metadata(directory + "/analysis.tdf");
    // The value is compared as text, so "2" matches but "02" or "2.0" do not.
    const std::optional<std::string> compression = metadata.globalValue("TimsCompressionType");
    if (!compression)
        throw TdfError("'" + metadata.path() + "' does not say how its frames are compressed (no " +
                       "TimsCompressionType in GlobalMetadata)");
    if (*compression != zstdCompressionType)
        throw TdfError("'" + metadata.path() + "' uses TimsCompressionType " + *compression +
                       ", which is not supported (only type 2, zstd)");
    return metadata;
}

}  // namespace

TdfAcquisition::TdfAcquisition(const std::string& directory)
    : metadata_(openMetadata(directory)), binFile_(directory + "/analysis.tdf_bin")
{
}

const DecodedFrame& TdfAcquisition::frame(int64_t frameId)
{
    if (frameValid_ && frame_.frameId == frameId)
        return frame_;
    // Cleared first: if the record lookup, the read or the decode throws, a half-overwritten
    // frame_ is not returned later as if it were valid for its old id.
    frameValid_ = false;
    const FrameRecord& record = metadata_.frame(frameId);
    // Real frames have about a thousand scans; the cap keeps a Frames row with an absurd count from
    // allocating per-scan arrays of gigabytes (an empty frame is made of its scan count alone).
    if (record.numScans < 0 || record.numScans > kMaximumScansPerFrame)
        throw TdfError("frame " + std::to_string(frameId) + " of '" + metadata_.path() + "' has NumScans " +
                       std::to_string(record.numScans) + " (from 0 to " + std::to_string(kMaximumScansPerFrame) +
                       " are read)");
    // Frames without scans or without data read no payload; they get zero-filled counts and
    // starts.
    if (record.numScans == 0 || !record.hasData) {
        frame_.setEmpty(frameId, static_cast<uint32_t>(record.numScans));
    } else {
        const std::vector<uint8_t>& payload = binFile_.readPayload(record);
        decoder_.decode(payload.data(), payload.size(), record, binFile_.path(), frame_);
    }
    frameValid_ = true;
    return frame_;
}

uint32_t TdfAcquisition::readScans(int64_t frameId, uint32_t scanBegin, uint32_t scanEnd, void* buffer, uint32_t length)
{
    if (scanEnd < scanBegin)
        throw TdfError("scan_end must be >= scan_begin");
    const DecodedFrame& decoded = frame(frameId);
    if (scanEnd > decoded.scanCount())
        throw TdfError("frame " + std::to_string(frameId) + " of '" + binFile_.path() + "' has " +
                       std::to_string(decoded.scanCount()) + " scans; scans up to " + std::to_string(scanEnd) +
                       " were asked for");
    // Example: scans 1 … 3 of a frame with scanStarts 0, 2, 3, 5 give 2 scans, firstPeak 2 and 3
    // peaks, so 4 · (2 + 6) = 32 bytes are required.
    const uint64_t scans = scanEnd - scanBegin;
    const uint64_t firstPeak = decoded.scanStarts[scanBegin];
    const uint64_t peaks = decoded.scanStarts[scanEnd] - firstPeak;
    // An empty range still takes one (zero) word, so that 0 keeps meaning failure.
    const uint64_t required = scans == 0 ? 4 : 4 * (scans + 2 * peaks);
    // The result is returned as a uint32_t, so a larger size could not be reported.
    if (required > UINT32_MAX)
        throw TdfError("frame " + std::to_string(frameId) + " of '" + binFile_.path() + "' needs " +
                       std::to_string(required) + " bytes, more than a frame image can hold");
    // A null or short buffer is the size query: the required size comes back and nothing is
    // written.
    if (!buffer || length < required)
        return static_cast<uint32_t>(required);

    // The caller's buffer need not be aligned for 32-bit words: copy bytes.
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (scans == 0) {
        std::memset(out, 0, 4);
        return 4;
    }
    // The layout is the peak counts of the scans asked for, then, scan by scan, that scan's TOF
    // indices followed by its intensities, as blocks rather than interleaved pairs.
    std::memcpy(out, decoded.peakCounts.data() + scanBegin, 4 * scans);
    out += 4 * scans;
    for (uint32_t scan = scanBegin; scan < scanEnd; ++scan) {
        const std::size_t count = decoded.peakCounts[scan];
        // A frame without peaks has empty peak arrays, whose data() may be null: memcpy must not be
        // handed a null pointer even for no bytes.
        if (count == 0)
            continue;
        const std::size_t start = decoded.scanStarts[scan];
        std::memcpy(out, decoded.tofIndices.data() + start, 4 * count);
        out += 4 * count;
        std::memcpy(out, decoded.intensities.data() + start, 4 * count);
        out += 4 * count;
    }
    return static_cast<uint32_t>(required);
}

const TofToMzConverter& TdfAcquisition::mzConverter(int64_t frameId)
{
    if (!mzConverter_ || mzConverterFrame_ != frameId) {
        // The old converter is dropped before rebuilding, so a lookup that throws leaves no
        // converter, and the next call builds one again.
        mzConverter_.reset();
        mzConverter_ = metadata_.mzConverter(metadata_.frame(frameId));
        mzConverterFrame_ = frameId;
    }
    return *mzConverter_;
}

const ScanToInverseMobilityConverter& TdfAcquisition::mobilityConverter(int64_t frameId)
{
    if (!mobilityConverter_ || mobilityConverterFrame_ != frameId) {
        mobilityConverter_.reset();
        mobilityConverter_ = metadata_.mobilityConverter(metadata_.frame(frameId));
        mobilityConverterFrame_ = frameId;
    }
    return *mobilityConverter_;
}

void TdfAcquisition::indexToMz(int64_t frameId, const double* index, double* mz, uint32_t count)
{
    // The converter is fetched once per call, then applied to all count elements; with count 0
    // nothing is converted, but the frame lookup still runs.
    const TofToMzConverter& converter = mzConverter(frameId);
    for (uint32_t i = 0; i < count; ++i)
        mz[i] = converter.mz(index[i]);
}

void TdfAcquisition::scanToOneOverK0(int64_t frameId, const double* scanNumber, double* oneOverK0, uint32_t count)
{
    // The conversion is done as for indexToMz, with one cached mobility converter per frame.
    const ScanToInverseMobilityConverter& converter = mobilityConverter(frameId);
    for (uint32_t i = 0; i < count; ++i)
        oneOverK0[i] = converter.oneOverK0(scanNumber[i]);
}

}  // namespace timsdata
