// The stand-in stores keep numeric arrays as BLOBs of little-endian values (float64, float32, int32),
// whatever the host's byte order: the one way their readers and writers convert them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace standin {

inline bool hostIsLittleEndian()
{
    const std::uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// Reverses the bytes of each of the `count` values of `size` bytes at `bytes`.
inline void reverseEachValue(unsigned char* bytes, std::size_t count, std::size_t size)
{
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* value = bytes + size * i;
        for (std::size_t b = 0; b < size / 2; ++b)
            std::swap(value[b], value[size - 1 - b]);
    }
}

// Copies `count` values from the little-endian bytes at `bytes` into `out`.
template <typename T>
void decodeLittleEndian(const void* bytes, std::size_t count, T* out)
{
    static_assert(std::is_arithmetic<T>::value, "store arrays hold numbers");
    if (count == 0)
        return;
    std::memcpy(out, bytes, count * sizeof(T));
    if (!hostIsLittleEndian())
        reverseEachValue(reinterpret_cast<unsigned char*>(out), count, sizeof(T));
}

// Replaces `out` by the little-endian bytes of the `count` values at `values` (reusing its storage).
template <typename T>
void encodeLittleEndian(const T* values, std::size_t count, std::string& out)
{
    static_assert(std::is_arithmetic<T>::value, "store arrays hold numbers");
    out.assign(count * sizeof(T), '\0');
    if (count == 0)
        return;
    std::memcpy(&out[0], values, count * sizeof(T));
    if (!hostIsLittleEndian())
        reverseEachValue(reinterpret_cast<unsigned char*>(&out[0]), count, sizeof(T));
}

}  // namespace standin
