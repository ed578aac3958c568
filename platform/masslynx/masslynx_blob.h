// Arrays in the store are BLOBs of little-endian 32-bit values (float32 or int32) or of single bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace masslynx {

inline bool hostIsLittleEndian()
{
    const std::uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// Copies `count` 32-bit values from store order (little-endian) into `out`.
template <typename T>
void decodeLittleEndian(const void* blob, std::size_t count, T* out)
{
    static_assert(sizeof(T) == 4, "store arrays hold 32-bit values");
    std::memcpy(out, blob, count * 4);
    if (!hostIsLittleEndian()) {
        auto* bytes = reinterpret_cast<unsigned char*>(out);
        for (std::size_t i = 0; i < count; ++i) {
            unsigned char* v = bytes + 4 * i;
            std::swap(v[0], v[3]);
            std::swap(v[1], v[2]);
        }
    }
}

// The store form of `count` 32-bit values.
template <typename T>
std::string encodeLittleEndian(const T* values, std::size_t count)
{
    static_assert(sizeof(T) == 4, "store arrays hold 32-bit values");
    std::string blob(count * 4, '\0');
    if (count == 0)
        return blob;
    std::memcpy(&blob[0], values, count * 4);
    if (!hostIsLittleEndian()) {
        for (std::size_t i = 0; i < count; ++i) {
            char* v = &blob[4 * i];
            std::swap(v[0], v[3]);
            std::swap(v[1], v[2]);
        }
    }
    return blob;
}

}  // namespace masslynx
