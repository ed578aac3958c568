// Why the local maxima and the exposed points are enough: let h be the most intense candidate not
// yet claimed. Every neighbour of h with a larger key is claimed (or it would come before h). If h is
// no local maximum, the last of those neighbours to be claimed was claimed by a range that does not
// hold h, so h lay just outside that range with no free neighbour above it, and joined the queue
// then. Claimed points never become free again, so points found claimed when they come up are
// simply passed over.
#include "processing/peak_candidate_queue.h"

#include "processing/radix_sort.h"

#include <algorithm>
#include <cstring>

namespace orvo {
namespace centroiding {

namespace {

// Signals closer than this count as one level.
constexpr double kSignalTolerance = 1e-10;

uint32_t signalBits(float signal)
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

}  // namespace

void PeakCandidateQueue::reset(const std::vector<nolda::SpectrumPoint>& points)
{
    const std::size_t n = points.size();
    // Positive floats order like their bit patterns.
    levels_.resize(n + 2);
    uint32_t* levels = levels_.data() + 1;
    levels[-1] = 0;
    levels[n] = 0;
    // Masks rather than branches, so that the compiler runs the loop several points at a time.
    const nolda::SpectrumPoint* p = points.data();
    uint32_t tiny = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float signal = p[i].signal;
        const uint32_t candidate = 0u - static_cast<uint32_t>(signal > 0.0f);
        levels[i] = signalBits(signal) & candidate;
        tiny |= candidate & (0u - static_cast<uint32_t>(signal < kGroupedBelow));
    }
    if (tiny != 0)
        groupTinySignals(points);

    claimed_.assign(n + 2, 0);
    claimed_.front() = 1;
    claimed_.back() = 1;
    // Written without a test per point; the vector only ever grows, so it is not cleared again. Above
    // the earlier point at an equal level, below the later one.
    if (maxima_.size() < n)
        maxima_.resize(n);
    std::size_t count = 0;
    // Point i's level is levels_[i + 1], between its neighbours' (zero levels at either end); indexing
    // levels_ itself keeps the index of the point before the first from wrapping around.
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t level = levels_[i + 1];
        maxima_[count] = key(i);
        count += (level >= levels_[i]) & (level > levels_[i + 2]);
    }
    maximaLeft_ = count;
    sortByUpperHalf(maxima_.data(), maximaLeft_, scratch_);
    exposed_.clear();
}

// A chain of signals each within 1e-10 of the next in value forms one level, in which the later point
// comes first: every candidate of the chain gets the chain's lowest signal as its level. Only signals
// below kGroupedBelow can be that close, so only they are sorted.
void PeakCandidateQueue::groupTinySignals(const std::vector<nolda::SpectrumPoint>& points)
{
    scratch_.clear();
    for (std::size_t i = 0; i < points.size(); ++i)
        if (level(i) != 0 && points[i].signal < kGroupedBelow)
            scratch_.push_back(key(i));
    std::sort(scratch_.begin(), scratch_.end());
    uint32_t chainLevel = 0;
    for (std::size_t k = 0; k < scratch_.size(); ++k) {
        const bool joinsChain =
            k > 0 && static_cast<double>(signalOf(scratch_[k])) - signalOf(scratch_[k - 1]) <= kSignalTolerance;
        if (!joinsChain)
            chainLevel = static_cast<uint32_t>(scratch_[k] >> 32);
        levels_[indexOf(scratch_[k]) + 1] = chainLevel;
    }
}

// Higher than each neighbour that is still free.
bool PeakCandidateQueue::isFreeMaximum(std::size_t i) const
{
    return (isClaimed(i - 1) || key(i - 1) < key(i)) && (isClaimed(i + 1) || key(i + 1) < key(i));
}

// Claimed exposed points are popped only when they top the local maxima as well: every point exposed
// later lies below the apex that this call returns, and so below the key popped, as the queue of
// exposed points requires.
std::size_t PeakCandidateQueue::next()
{
    while (maximaLeft_ > 0 && isClaimed(indexOf(maxima_[maximaLeft_ - 1])))
        --maximaLeft_;
    const uint64_t maximum = maximaLeft_ > 0 ? maxima_[maximaLeft_ - 1] : 0;
    for (; !exposed_.empty() && exposed_.top() > maximum; exposed_.pop()) {
        if (!isClaimed(indexOf(exposed_.top())))
            return indexOf(exposed_.top());
    }
    return maximum != 0 ? indexOf(maximum) : kNone;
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
    if (isClaimed(i) || level(i) == 0 || !isFreeMaximum(i))
        return;
    exposed_.push(key(i));
}

}  // namespace centroiding
}  // namespace orvo
