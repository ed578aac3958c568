/*
 * Decompresses one frame's zstd block and unpacks its byte-planed 32-bit words into a
 * DecodedFrame: per-scan peak counts, scan start offsets, TOF indices and intensities. decode
 * checks the Frames row counts against a size cap, the declared content size and the decompression
 * bound before it allocates anything. It then checks the first word against the scan count and
 * each scan's doubled count against the peaks that remain. The decompression context and the byte
 * buffer live in the FrameDecoder and are reused from frame to frame, so one decoder must not
 * decode two frames at once.
 */
#include "platform/timsdata/frame_decoder.h"

#include "platform/timsdata/tdf_error.h"

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_decompressBound
#include <zstd.h>

#include <limits>

namespace timsdata {

void DecodedFrame::setEmpty(int64_t id, uint32_t scanCount)
{
    frameId = id;
    peakCounts.assign(scanCount, 0);
    // scanStarts gets scanCount + 1 zeros, so scanStarts[s + 1] − scanStarts[s] is 0 for every
    // scan, as readers of a decoded frame expect; the peak arrays are cleared so that no peaks of
    // an earlier frame remain.
    scanStarts.assign(std::size_t(scanCount) + 1, 0);
    tofIndices.clear();
    intensities.clear();
}

FrameDecoder::FrameDecoder() : context_(ZSTD_createDCtx(), ZSTD_freeDCtx)
{
    // ZSTD_createDCtx returns null when it cannot allocate; the unique_ptr's deleter,
    // ZSTD_freeDCtx, frees the context with the decoder.
    if (!context_)
        throw TdfError("cannot create a zstd decompression context (out of memory)");
}

FrameDecoder::~FrameDecoder() = default;

void FrameDecoder::decode(const uint8_t* payload, std::size_t size, const FrameRecord& frame, const std::string& file,
                          DecodedFrame& out)
{
    const std::string where = "frame " + std::to_string(frame.id) + " of '" + file + "'";
    const uint64_t scans = static_cast<uint64_t>(frame.numScans);
    const uint64_t peaks = static_cast<uint64_t>(frame.numPeaks);
    // At least one scan is needed, because word[0] holds the scan count and the last scan is
    // indexed as scans − 1 below.
    if (frame.numScans < 1 || frame.numPeaks < 0)
        throw TdfError(where + ": cannot decode NumScans " + std::to_string(frame.numScans) + " with NumPeaks " +
                       std::to_string(frame.numPeaks));
    // The decoded words are as many as the frame image's. Real frames take a few MiB; the cap keeps a
    // Frames row with absurd counts from allocating gigabytes.
    if (scans > kMaximumImageBytes / 4 || peaks > kMaximumImageBytes / 8 ||
        4 * (scans + 2 * peaks) > kMaximumImageBytes)
        throw TdfError(where + ": " + std::to_string(scans) + " scans with " + std::to_string(peaks) +
                       " peaks exceed the " + std::to_string(kMaximumImageBytes >> 20) +
                       " MiB this library decodes per frame");
    // The cap checks above keep this product from overflowing. Example: 3 scans with 5 peaks give
    // 13 words, so 52 bytes are expected.
    const uint64_t words = scans + 2 * peaks;
    const uint64_t expected = 4 * words;

    // Some writers leave out the content size; when present it must agree with the Frames table.
    const unsigned long long declared = ZSTD_getFrameContentSize(payload, size);
    if (declared == ZSTD_CONTENTSIZE_ERROR)
        throw TdfError(where + " is corrupt: its data is not a zstd frame (" + std::to_string(size) + " bytes)");
    if (declared != ZSTD_CONTENTSIZE_UNKNOWN && declared != expected)
        throw TdfError(where + " is corrupt: it decompresses to " + std::to_string(declared) + " bytes where " +
                       std::to_string(scans) + " scans and " + std::to_string(peaks) + " peaks need " +
                       std::to_string(expected));
    // Without a declared size, the blocks still tell how much they can give at most: nothing is
    // allocated for counts the data cannot hold.
    const unsigned long long bound = ZSTD_decompressBound(payload, size);
    // Checked before the resize so that a short payload with large counts fails without allocating
    // the full image.
    if (bound != ZSTD_CONTENTSIZE_ERROR && bound < expected)
        throw TdfError(where + " is corrupt: it decompresses to at most " + std::to_string(bound) + " bytes where " +
                       std::to_string(scans) + " scans and " + std::to_string(peaks) + " peaks need " +
                       std::to_string(expected));
    // resize keeps the capacity of earlier frames, so decoding frames of similar size does not
    // reallocate.
    bytes_.resize(expected);
    const std::size_t produced = ZSTD_decompressDCtx(context_.get(), bytes_.data(), bytes_.size(), payload, size);
    if (ZSTD_isError(produced))
        throw TdfError(where + " is corrupt: zstd reports '" + ZSTD_getErrorName(produced) + "' for " +
                       std::to_string(scans) + " scans and " + std::to_string(peaks) + " peaks (" +
                       std::to_string(expected) + " bytes expected)");
    // A shorter output would leave bytes from a previous frame in bytes_, and they would be read
    // as words.
    if (produced != expected)
        throw TdfError(where + " is corrupt: it decompresses to " + std::to_string(produced) + " bytes where " +
                       std::to_string(scans) + " scans and " + std::to_string(peaks) + " peaks need " +
                       std::to_string(expected));

    // Word i takes its bytes at i, words + i, 2·words + i and 3·words + i; with 13 words, word 2
    // reads bytes 2, 15, 28 and 41.
    const uint8_t* plane0 = bytes_.data();
    const uint8_t* plane1 = plane0 + words;
    const uint8_t* plane2 = plane1 + words;
    const uint8_t* plane3 = plane2 + words;
    auto word = [&](uint64_t i) {
        return uint32_t(plane0[i]) | uint32_t(plane1[i]) << 8 | uint32_t(plane2[i]) << 16 | uint32_t(plane3[i]) << 24;
    };
    if (word(0) != scans)
        throw TdfError(where + " is corrupt: its data starts with a scan count of " + std::to_string(word(0)) +
                       " where the Frames table says " + std::to_string(scans));

    out.frameId = frame.id;
    out.peakCounts.resize(scans);
    out.scanStarts.resize(scans + 1);
    uint64_t counted = 0;
    // Scans 0 … S−2 read their doubled counts from words 1 … S−1. Example: S = 3, P = 5, words 4
    // and 2 give counts 2 and 1, the last scan gets 5 − 3 = 2, and scanStarts becomes 0, 2, 3, 5.
    for (uint64_t scan = 0; scan + 1 < scans; ++scan) {
        const uint32_t doubled = word(scan + 1);
        if (doubled % 2 != 0 || counted + doubled / 2 > peaks)
            throw TdfError(where + " is corrupt: scan " + std::to_string(scan) + " declares " +
                           std::to_string(doubled) + " values where " + std::to_string(peaks - counted) +
                           " peaks remain of " + std::to_string(peaks));
        out.scanStarts[scan] = counted;
        out.peakCounts[scan] = doubled / 2;
        counted += doubled / 2;
    }
    // The check in the loop keeps counted ≤ peaks, so this subtraction cannot wrap.
    out.scanStarts[scans - 1] = counted;
    out.peakCounts[scans - 1] = static_cast<uint32_t>(peaks - counted);
    out.scanStarts[scans] = peaks;

    out.tofIndices.resize(peaks);
    out.intensities.resize(peaks);
    // Pairs start right after the S header words, and each peak consumes two words.
    uint64_t pair = scans;
    for (uint64_t scan = 0; scan < scans; ++scan) {
        // The running sum restarts at 0 for each scan.
        uint64_t runningSum = 0;
        for (uint64_t peak = out.scanStarts[scan]; peak < out.scanStarts[scan + 1]; ++peak, pair += 2) {
            runningSum += word(pair);
            // A sum of 0 would give index −1, and a sum above 2³² does not fit a uint32_t.
            // Example: deltas 5 and 3 give TOF indices 4 and 7.
            if (runningSum == 0 || runningSum - 1 > std::numeric_limits<uint32_t>::max())
                throw TdfError(where + " is corrupt: peak " + std::to_string(peak - out.scanStarts[scan]) +
                               " of scan " + std::to_string(scan) + " has the TOF index " +
                               std::to_string(int64_t(runningSum) - 1));
            out.tofIndices[peak] = static_cast<uint32_t>(runningSum - 1);
            // The intensity is the pair's second word, taken as it is without accumulating.
            out.intensities[peak] = word(pair + 1);
        }
    }
}

}  // namespace timsdata
