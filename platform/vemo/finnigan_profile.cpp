#include "platform/vemo/finnigan_profile.h"

#include "platform/vemo/finnigan_mz_scale.h"

#include <algorithm>

namespace vemo {

namespace {

constexpr int64_t padBins = 4;

// Appends points in rising bin order and never the same bin twice, so zeros asked for around two
// neighbouring chunks are given once.
class ProfileEmitter {
public:
    ProfileEmitter(const FinniganMzScale& scale, FinniganPoints& points) : scale_(scale), points_(points) {}

    void zeros(int64_t from, int64_t to, double correction)
    {
        for (int64_t bin = std::max(from, next_); bin < to; ++bin)
            value(bin, 0.0, correction);
    }
    void value(int64_t bin, double intensity, double correction)
    {
        points_.add(scale_.mz(bin, correction), intensity);
        next_ = bin + 1;
    }

private:
    const FinniganMzScale& scale_;
    FinniganPoints& points_;
    int64_t next_ = 0;
};

// The ascending m/z of the peaks left out of the spectrum, met by chunks in rising m/z.
class LeftOutPeaks {
public:
    explicit LeftOutPeaks(const std::vector<double>& mz) : mz_(mz) {}

    bool anyWithin(double low, double high)
    {
        while (next_ < mz_.size() && mz_[next_] < low)
            ++next_;
        return next_ < mz_.size() && mz_[next_] <= high;
    }

private:
    const std::vector<double>& mz_;
    size_t next_ = 0;
};

// Walks the profile, checking its structure; with `points` it also makes the points.
void walkProfile(FinniganBytes& bytes, const FinniganProfileInput& input, FinniganPoints* points)
{
    const double first = bytes.f64();
    const double step = bytes.f64();
    const uint32_t chunkCount = bytes.u32();
    const uint32_t binCount = bytes.u32();
    const FinniganMzScale scale(first, step, binCount, *input.conversion);
    if (!scale.problem().empty())
        bytes.fail("its profile cannot be placed in m/z: " + scale.problem());
    const uint64_t chunkHeaderBytes = input.chunksHaveCorrections ? 12 : 8;
    if (chunkCount > bytes.remaining() / chunkHeaderBytes)
        bytes.fail("its profile claims " + std::to_string(chunkCount) + " chunks");

    FinniganPoints unused;
    FinniganPoints& out = points != nullptr ? *points : unused;
    out.clear();
    if (points != nullptr)
        out.reserve(bytes.remaining() / 4 + 2 * padBins * (uint64_t(chunkCount) + 1));
    ProfileEmitter emitter(scale, out);
    LeftOutPeaks leftOut(*input.leftOutMz);
    int64_t previousEnd = 0;
    double correction = 0.0;
    for (uint32_t chunk = 0; chunk < chunkCount; ++chunk) {
        const int64_t firstBin = bytes.u32();
        const int64_t count = bytes.u32();
        correction = input.chunksHaveCorrections ? bytes.f32() : 0.0;
        if ((chunk > 0 && firstBin < previousEnd) || firstBin + count > binCount ||
            uint64_t(count) > bytes.remaining() / 4)
            bytes.fail("profile chunk " + std::to_string(chunk) + " (" + std::to_string(count) + " bins from bin " +
                       std::to_string(firstBin) + ") does not fit the profile's " + std::to_string(binCount) +
                       " bins after the chunk before it");
        if (points == nullptr) {
            bytes.skip(uint64_t(count) * 4);
            previousEnd = firstBin + count;
            continue;
        }
        if (chunk == 0)
            emitter.zeros(1, std::min(1 + padBins, firstBin), correction);
        else
            emitter.zeros(previousEnd, std::min(previousEnd + padBins, firstBin), correction);
        emitter.zeros(firstBin - padBins, firstBin, correction);
        const bool leftOutChunk =
            count > 0 && leftOut.anyWithin(scale.mz(firstBin, correction), scale.mz(firstBin + count - 1, correction));
        for (int64_t bin = firstBin; bin < firstBin + count; ++bin) {
            const double intensity = bytes.f32();
            emitter.value(bin, leftOutChunk ? 0.0 : intensity, correction);
        }
        previousEnd = firstBin + count;
    }
    if (points != nullptr && chunkCount > 0) {
        // Close to the end, the gap up to the last bin is filled; otherwise the end gets its own four
        // zeros, the last of them one bin past the stored bins.
        if (binCount - previousEnd < 2 * padBins) {
            emitter.zeros(previousEnd, binCount, correction);
        } else {
            emitter.zeros(previousEnd, previousEnd + padBins, correction);
            emitter.zeros(binCount - padBins + 1, binCount + 1, correction);
        }
    }
    if (bytes.remaining() != 0)
        bytes.fail("its profile ends " + std::to_string(bytes.remaining()) + " bytes before its section does");
}

}  // namespace

void decodeProfile(FinniganBytes& bytes, const FinniganProfileInput& input, FinniganPoints& points)
{
    walkProfile(bytes, input, &points);
}

void checkProfile(FinniganBytes& bytes, const FinniganProfileInput& input)
{
    walkProfile(bytes, input, nullptr);
}

}  // namespace vemo
