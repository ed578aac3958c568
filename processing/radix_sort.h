// A stable sort of 64-bit keys by their upper half, in linear time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvo {

// Sorts `count` keys by their upper 32 bits, keeping the order of keys with equal upper halves: keys
// gathered in order of their lower halves thus come out in the order of the whole keys. `scratch`
// grows to `count`.
inline void sortByUpperHalf(uint64_t* keys, std::size_t count, std::vector<uint64_t>& scratch)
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

}  // namespace orvo
