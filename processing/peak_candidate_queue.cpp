// Why the local maxima and the exposed points are enough: let h be the most intense candidate not
// yet claimed. Every neighbour of h with a larger key is claimed (or it would come before h). If h is
// no local maximum, the last of those neighbours to be claimed was claimed by a range that does not
// hold h, so h lay just outside that range with no free neighbour above it, and joined the queue
// then. Claimed points never become free again, so points found claimed when they come up are
// simply passed over.
#include "processing/peak_candidate_queue.h"

#include <algorithm>
#include <cstring>

namespace orvo {
namespace centroiding {

namespace {

// Signals closer than this count as one level.
constexpr double kSignalTolerance = 1e-10;

uint64_t signalBits(float signal)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &signal, sizeof bits);
    return bits;
}

float signalOf(uint64_t key)
{
    const uint32_t bits = static_cast<uint32_t>(key >> 32);
    float signal = 0.0f;
    std::memcpy(&signal, &bits, sizeof signal);
    return signal;
}

std::size_t indexOf(uint64_t key)
{
    return static_cast<uint32_t>(key);
}

// Sorts keys gathered in index order by their level bits, in linear time: a stable radix sort on the
// upper half keeps equal levels in index order, which is the order of the whole keys.
void sortAscending(uint64_t* keys, std::size_t count, std::vector<uint64_t>& scratch)
{
    if (scratch.size() < count)
        scratch.resize(count);
    uint64_t* from = keys;
    uint64_t* to = scratch.data();
    for (unsigned shift = 32; shift < 64; shift += 8) {
        std::size_t start[257] = {};
        for (std::size_t k = 0; k < count; ++k)
            ++start[((from[k] >> shift) & 0xff) + 1];
        if (count == 0 || start[((from[0] >> shift) & 0xff) + 1] == count)
            continue;  // every key has the same byte here: the pass would change nothing
        for (std::size_t b = 1; b <= 256; ++b)
            start[b] += start[b - 1];
        for (std::size_t k = 0; k < count; ++k)
            to[start[(from[k] >> shift) & 0xff]++] = from[k];
        std::swap(from, to);
    }
    if (from != keys)
        std::copy(from, from + count, keys);
}

}  // namespace

void PeakCandidateQueue::reset(const std::vector<nolda::SpectrumPoint>& points)
{
    const std::size_t n = points.size();
    // Positive floats order like their bit patterns, so the largest key is the highest signal and,
    // among equal signals, the later point.
    keys_.resize(n + 2);
    uint64_t* keys = keys_.data() + 1;
    keys[-1] = 0;
    keys[n] = 0;
    bool tiny = false;
    for (std::size_t i = 0; i < n; ++i) {
        const float signal = points[i].signal;
        const bool candidate = signal > 0.0f;
        keys[i] = candidate ? signalBits(signal) << 32 | i : 0;
        tiny |= candidate & (signal < kGroupedBelow);
    }
    if (tiny)
        groupTinySignals(points);

    claimed_.assign(n + 2, 0);
    claimed_.front() = 1;
    claimed_.back() = 1;
    // Written without a test per point; the vector only ever grows, so it is not cleared again.
    if (maxima_.size() < n)
        maxima_.resize(n);
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        maxima_[count] = keys[i];
        count += (keys[i] > keys[i - 1]) & (keys[i] > keys[i + 1]);
    }
    maximaLeft_ = count;
    sortAscending(maxima_.data(), maximaLeft_, scratch_);
    exposed_.clear();
}

// A chain of signals each within 1e-10 of the next in value forms one level, in which the later point
// comes first: every candidate of the chain gets the bit pattern of the chain's lowest signal in its
// key. Only signals below kGroupedBelow can be that close, so only they are sorted.
void PeakCandidateQueue::groupTinySignals(const std::vector<nolda::SpectrumPoint>& points)
{
    scratch_.clear();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (key(i) != 0 && points[i].signal < kGroupedBelow)
            scratch_.push_back(key(i));
    std::sort(scratch_.begin(), scratch_.end());
    uint64_t levelBits = 0;
    for (std::size_t k = 0; k < scratch_.size(); ++k) {
        const bool joinsLevel =
            k > 0 && static_cast<double>(signalOf(scratch_[k])) - signalOf(scratch_[k - 1]) <= kSignalTolerance;
        if (!joinsLevel)
            levelBits = scratch_[k] >> 32;
        keys_[indexOf(scratch_[k]) + 1] = levelBits << 32 | indexOf(scratch_[k]);
    }
}

// Higher than each neighbour that is still free.
bool PeakCandidateQueue::isFreeMaximum(std::size_t i) const
{
    return (isClaimed(i - 1) || key(i - 1) < key(i)) && (isClaimed(i + 1) || key(i + 1) < key(i));
}

std::size_t PeakCandidateQueue::next()
{
    while (maximaLeft_ > 0 && isClaimed(indexOf(maxima_[maximaLeft_ - 1])))
        --maximaLeft_;
    while (!exposed_.empty() && isClaimed(indexOf(exposed_.front()))) {
        std::pop_heap(exposed_.begin(), exposed_.end());
        exposed_.pop_back();
    }
    const uint64_t maximum = maximaLeft_ > 0 ? maxima_[maximaLeft_ - 1] : 0;
    const uint64_t exposed = exposed_.empty() ? 0 : exposed_.front();
    if (maximum == 0 && exposed == 0)
        return kNone;
    return indexOf(std::max(maximum, exposed));
}

void PeakCandidateQueue::claim(std::size_t first, std::size_t last)
{
    // Ranges are short: a plain loop beats a call to memset.
    for (std::size_t i = first; i <= last; ++i)
        claimed_[i + 1] = 1;
    expose(first - 1);
    expose(last + 1);
}

// A free candidate next to a claimed range may have lost the neighbour that would have claimed it. It
// joins the queue when it now stands above its free neighbours; otherwise a free neighbour will claim
// it, or be claimed and expose it again.
void PeakCandidateQueue::expose(std::size_t i)
{
    if (isClaimed(i) || key(i) == 0 || !isFreeMaximum(i))
        return;
    exposed_.push_back(key(i));
    std::push_heap(exposed_.begin(), exposed_.end());
}

}  // namespace centroiding
}  // namespace orvo
