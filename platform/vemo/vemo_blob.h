// Arrays in the substitute store are BLOBs of little-endian float64 values, whatever the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vemo {

inline bool hostIsLittleEndian()
{
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

inline void swapEachDouble(unsigned char* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* v = bytes + 8 * i;
        for (int k = 0; k < 4; ++k)
            std::swap(v[k], v[7 - k]);
    }
}

// Replaces `out` by the `bytes / 8` values of a store BLOB (reusing its storage).
inline void decodeDoubles(const void* blob, std::size_t bytes, std::vector<double>& out)
{
    out.resize(bytes / 8);
    if (out.empty())
        return;
    std::memcpy(out.data(), blob, out.size() * 8);
    if (!hostIsLittleEndian())
        swapEachDouble(reinterpret_cast<unsigned char*>(out.data()), out.size());
}

// Replaces `blob` by the store form of `count` values (reusing its storage).
inline void encodeDoubles(const double* values, std::size_t count, std::string& blob)
{
    blob.assign(count * 8, '\0');
    if (count == 0)
        return;
    std::memcpy(&blob[0], values, count * 8);
    if (!hostIsLittleEndian())
        swapEachDouble(reinterpret_cast<unsigned char*>(&blob[0]), count);
}

}  // namespace vemo
