// Access to the frames of one timsTOF acquisition through the timsdata library: the handle, the frame
// buffer that grows to the largest frame seen, and the scans, m/z and mobility values of the frame
// read last.
//
// The frame image holds, for the S scans asked for, S peak counts, then scan after scan that scan's TOF
// indices followed by its intensities. Every failure throws TimsDataError with the library's text or
// the text of the check that failed. The handle is closed by close() or the destructor.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace nolda {
class Spectrum;
}

namespace orvo {

// One peak of a scan: TOF index converted to m/z, the scan it came from, its raw intensity.
struct ScanPeak {
    double mz = 0.0;
    uint32_t scan = 0;
    uint32_t intensity = 0;
};

class TdfFrameReader {
public:
    // Frames needing more bytes than this are refused.
    static constexpr uint32_t kMaximumFrameBytes = 16u * 1024u * 1024u;
    // Size of the frame buffer before the first frame, in 32-bit words.
    static constexpr uint32_t kInitialBufferWords = 128;

    TdfFrameReader() = default;
    ~TdfFrameReader();
    TdfFrameReader(const TdfFrameReader&) = delete;
    TdfFrameReader& operator=(const TdfFrameReader&) = delete;

    // Opens the acquisition directory (recalibrated state, global pressure compensation asked for).
    void open(const QString& directory);
    // Releases the handle; does nothing when none is open.
    void close();
    bool isOpen() const { return handle_ != 0; }

    // Reads scans [scanBegin, scanEnd) of frame `frameId` into the frame buffer.
    void readFrame(int64_t frameId, uint32_t scanBegin, uint32_t scanEnd);
    // Scans in the frame read last.
    uint32_t scanCount() const { return scanCount_; }
    // The buffer size in words that later frames start from.
    uint32_t bufferWords() const { return bufferWords_; }

    // The spectrum of scan `scan` of the frame read last: one point per peak (m/z, raw intensity, not
    // saturated), ascending m/z; peaks of equal m/z keep the later one.
    void scanSpectrum(uint32_t scan, nolda::Spectrum& spectrum);
    // Appends the peaks of scan `scan` of the frame read last to `peaks`.
    void appendScanPeaks(uint32_t scan, std::vector<ScanPeak>& peaks);

    // K0 (= 1 / (1/K0)) of scans 0 … scanCount − 1 of frame `frameId`.
    std::vector<double> mobilityValues(int64_t frameId, uint32_t scanCount);

private:
    // Where scan `scan`'s indices start in the frame image and how many peaks it has.
    void locateScan(uint32_t scan, std::size_t& start, uint32_t& count) const;
    // m/z of `count` TOF indices starting at word `start` of the image, into mz_.
    void convertIndices(std::size_t start, uint32_t count);
    [[noreturn]] void throwLastError() const;

    uint64_t handle_ = 0;
    int64_t frameId_ = 0;
    uint32_t bufferWords_ = kInitialBufferWords;
    std::vector<uint32_t> buffer_;
    std::size_t imageWords_ = 0;
    uint32_t scanCount_ = 0;
    // Offset of every scan's data in the image (scanCount_ + 1 entries), built per frame.
    std::vector<std::size_t> scanStarts_;
    std::vector<double> indices_;
    std::vector<double> mz_;
};

}  // namespace orvo
