// The timsTOF frame decoder alone, fast: bytes 0–3 give the frame's NumScans and bytes 4–7 its NumPeaks
// (little-endian, as the Frames table would), the rest is the zstd data of its block.
#include "fuzz/fuzz_target.h"
#include "platform/timsdata/frame_decoder.h"
#include "platform/timsdata/tdf_error.h"

namespace {

std::int64_t littleEndian32(const std::uint8_t* bytes)
{
    return std::int64_t(bytes[0]) | std::int64_t(bytes[1]) << 8 | std::int64_t(bytes[2]) << 16 |
           std::int64_t(bytes[3]) << 24;
}

int fuzzTdfFrameDecoder(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    timsdata::FrameRecord frame;
    frame.id = 1;
    frame.hasData = true;
    frame.numScans = littleEndian32(data);
    frame.numPeaks = littleEndian32(data + 4);
    static timsdata::FrameDecoder decoder;
    timsdata::DecodedFrame decoded;
    try {
        decoder.decode(data + 8, size - 8, frame, "fuzz.tdf_bin", decoded);
    } catch (const timsdata::TdfError&) {
    }
    return 0;
}

}  // namespace

VENTREL_FUZZ_TARGET("tdf_frame_decoder", fuzzTdfFrameDecoder)
