// The text of an mzML binary array: the values as little-endian numbers, zlib-compressed when asked,
// in base64. The encoder keeps its buffers from one array to the next, so encoding allocates only
// while spectra keep growing.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace doctool {

class BinaryArrayEncoder {
public:
    explicit BinaryArrayEncoder(bool zlib) : zlib_(zlib) {}

    // The returned text stays valid until the next call.
    const std::string& encode(const double* values, size_t count);
    const std::string& encode(const float* values, size_t count);

private:
    const std::string& encodeBytes(const void* bytes, size_t size);

    bool zlib_;
    std::vector<unsigned char> compressed_;
    std::string text_;
};

}  // namespace doctool
